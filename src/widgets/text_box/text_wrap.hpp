#pragma once

// Soft wrapping of text at a width, as a desktop text area does: lines break
// after blanks where they can and inside a word only when the word alone is
// wider than the line. Such a forced break never cuts a grapheme cluster (a
// cluster wider than the line stays whole on it), and inside Thai, Lao,
// Khmer or Myanmar it goes back to the last place between words that ICU's
// dictionary finds on the line. Byte offsets stay on the toolkit's character
// boundaries, so they map one to one onto its editor's cursor positions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "widgets/text_box/cluster_joins.hpp"
#include "widgets/text_box/complex_line_breaks.hpp"

struct ImFont;

namespace hashgen {

// The width of characters as the toolkit draws them with one font at one
// size, in whole units of 1/256 pixel, rounded up so a line measured to fit
// does fit (integer sums also keep the wrapping loop fast).
class TextMetrics {
  public:
    using Units = std::uint64_t;
    static constexpr float kUnitsPerPixel = 256.0f;

    TextMetrics(const ImFont& font, float size);

    static Units units(float pixels);
    static float pixels(Units units) { return static_cast<float>(units) / kUnitsPerPixel; }

    // Decodes the character at `at` (which must be before `end`) and returns
    // its length in bytes (at least 1); `advance` receives its width.
    std::size_t next(const char* at, const char* end, Units& advance) const {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x80) {
            advance = ascii_[byte];
            return 1;
        }
        return next_wide(at, end, advance);
    }
    Units ascii(unsigned char c) const { return ascii_[c]; }
    // The code point of the character `next` measured last, when not ASCII.
    unsigned int last_wide() const { return last_wide_; }

  private:
    std::size_t next_wide(const char* at, const char* end, Units& advance) const;

    const ImFont& font_;
    float scale_;
    std::array<Units, 128> ascii_{};  // the common case without a lookup
    // The last character decoded, kept: long runs of one character (blanks,
    // combining marks) then cost a comparison each.
    mutable unsigned int last_wide_ = 0;
    mutable std::array<char, 4> last_bytes_{};
    mutable std::size_t last_length_ = 0;
    mutable Units last_advance_ = 0;
};

// A layout in progress, so a long text can be laid out a piece per frame.
struct WrapProgress {
    // Offsets where each visual line starts; the first is always 0. A line
    // feed ends its line and is not drawn.
    std::vector<std::size_t> line_starts{0};
    std::size_t at = 0;  // laid out up to here
    // Where the current word began, after a run of blanks on the current
    // line; the line may break there. Equal to the line's start while there
    // is none.
    std::size_t word_start = 0;
    TextMetrics::Units line_width = 0;
    TextMetrics::Units word_width = 0;
    bool after_blank = false;
    // The grapheme cluster the last character placed belongs to: where it
    // starts, its width so far and what it lets join it. A forced break
    // goes before the cluster, not into it.
    std::size_t cluster_start = 0;
    TextMetrics::Units cluster_width = 0;
    ClusterTail tail = ClusterTail::control;
    // Made on the first forced break inside Thai and the like.
    std::unique_ptr<ComplexLineBreaks> complex_breaks;
};

// Lays out about `bytes` more of the text (to its end if less is left), and
// stops early once `max_lines` lines are known. Done when `at` reaches the end.
void continue_wrap(const TextMetrics& metrics, std::string_view text, float width,
                   WrapProgress& progress, std::size_t bytes, std::size_t max_lines);

// The whole layout (or its first `max_lines` lines) in one go.
std::vector<std::size_t> wrap_line_starts(const TextMetrics& metrics, std::string_view text,
                                          float width, std::size_t max_lines);

// The bytes of visual line `line` to draw: without its closing line feed.
std::string_view visual_line(std::string_view text, const std::vector<std::size_t>& starts,
                             std::size_t line);

// Runs that never end a visual line (blanks hang past its end, zero-width
// characters such as combining marks add nothing to its width) can make one
// as long as the text. The toolkit's drawing reserves memory for every byte
// it is given, so a line is drawn only as far as a box shows it: to the first
// character that reaches past `width` (included, the box's edge cuts it) and
// never more than this many bytes (far more than a box a few hundred pixels
// wide shows of visible characters).
inline constexpr std::size_t kMaxDrawnLineBytes = 4096;

struct DrawnPart {
    std::string_view text;  // a prefix of the line, whole characters
    float width = 0.0f;     // in pixels
};

DrawnPart drawn_part(const TextMetrics& metrics, std::string_view line, float width);

// The byte offset in `line` closest to `x` (from the line's left edge).
std::size_t offset_in_line(const TextMetrics& metrics, std::string_view line, float x);

}  // namespace hashgen
