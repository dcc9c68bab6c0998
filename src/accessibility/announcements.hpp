#pragma once

// What a screen reader is told without the focus moving: the new text of the
// status line and of outcomes (a compare's verdict), once for each change.
// While a progress bar shows, the status line (which then changes with every
// frame) is told at the start and at each quarter of the way only.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "accessibility/node_facts.hpp"

namespace hashgen::accessibility {

class Announcements {
  public:
    // The text to announce after this frame ("" for none), from its nodes in
    // reading order. The first frame only sets what later ones are compared
    // with: the window's first state is not news.
    std::string next(const std::vector<NodeFacts>& nodes);

  private:
    std::unordered_map<std::string, std::string> last_;  // key -> text told or seen
    std::optional<int> progress_quarter_;                // while a progress bar shows
    bool primed_ = false;
};

}  // namespace hashgen::accessibility
