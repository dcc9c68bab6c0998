#pragma once

// Applies what a screen reader asked for to the next frame: new texts go
// into their fields before it, and one click per frame is handed to its
// widget layer, in the order they were asked.

#include <deque>
#include <string>

#include "accessibility/request.hpp"
#include "widgets/widget_record.hpp"

namespace hashgen {

class AccessibilityRequests {
  public:
    void add(std::vector<accessibility::Request> requests);
    bool pending() const { return !queue_.empty(); }
    // `last_frame`: the record of the frame before; its fields are alive.
    // Returns the key of the widget to click in this frame, or "".
    std::string apply(const WidgetRecordList& last_frame);

  private:
    std::deque<accessibility::Request> queue_;
};

}  // namespace hashgen
