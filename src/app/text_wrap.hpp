#pragma once

// Soft wrapping of text at a width, as a desktop text area does: lines break
// after blanks where they can and inside a word only when the word alone is
// wider than the line. Byte offsets stay on the toolkit's character
// boundaries, so they map one to one onto its editor's cursor positions.

#include <cstddef>
#include <string_view>
#include <vector>

struct ImFont;

namespace hashgen {

// The width of characters as the toolkit draws them with one font at one size.
class TextMetrics {
  public:
    TextMetrics(const ImFont& font, float size);

    // Decodes the character at `at` (which must be before `end`) and returns
    // its length in bytes (at least 1); `advance` receives its width.
    std::size_t next(const char* at, const char* end, float& advance) const;
    float line_height() const { return size_; }

  private:
    const ImFont& font_;
    float size_;
    float scale_;
};

// Offsets where each visual line starts; the first is always 0. Stops once
// `max_lines` lines are known (the last start then need not be the end of
// the layout). A line feed ends its line and is not drawn.
std::vector<std::size_t> wrap_line_starts(const TextMetrics& metrics, std::string_view text,
                                          float width, std::size_t max_lines);

// The bytes of visual line `line` to draw: without its closing line feed.
std::string_view visual_line(std::string_view text, const std::vector<std::size_t>& starts,
                             std::size_t line);

// The byte offset in `line` closest to `x` (from the line's left edge).
std::size_t offset_in_line(const TextMetrics& metrics, std::string_view line, float x);

}  // namespace hashgen
