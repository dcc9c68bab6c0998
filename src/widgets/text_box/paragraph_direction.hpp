#pragma once

// Which way a paragraph of a box runs: from its first strong character, as
// the Unicode bidi rules P2 and P3 find it (characters inside an isolate
// skipped; a right-to-left or Arabic letter makes it right to left, a
// left-to-right one left to right; none: left to right). A paragraph is a
// line of the text between line feeds, so its start may be many visual
// lines before the one drawn: the answer is kept per paragraph until the
// text changes.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace hashgen {

class TextModel;

// At most this much of a paragraph is looked at: a paragraph whose first
// strong character comes later (after 256 KiB of digits, blanks or marks)
// is taken as left to right.
inline constexpr std::size_t kMaxDirectionScan = std::size_t{256} << 10;

// Whether `paragraph` (UTF-8, showable) starts right to left by P2/P3,
// looking at no more than kMaxDirectionScan bytes of it.
bool starts_right_to_left(std::string_view paragraph);

class ParagraphDirections {
  public:
    // Whether the paragraph holding byte `at` of the model's text runs
    // right to left.
    bool right_to_left(const TextModel& model, std::size_t at);

  private:
    // Paragraphs looked at since the text last changed: (start, right to left).
    static constexpr std::size_t kKept = 64;
    std::uint64_t version_ = 0;
    std::vector<std::pair<std::size_t, bool>> known_;
};

}  // namespace hashgen
