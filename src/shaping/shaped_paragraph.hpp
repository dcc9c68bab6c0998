#pragma once

// A paragraph of UTF-8 text shaped for drawing: its base direction (from its
// first strong character), its bidi levels, and runs of one level, script and
// face, each shaped into glyphs. Byte offsets into the paragraph are the
// currency: every glyph names the first byte of its cluster.
//
// Lines are cut after wrapping (shape_line): each line's runs come in visual
// order, with trailing white space at the paragraph's level and the runs
// reordered as the Unicode bidi rules L1-L2 say. Brackets in right-to-left
// runs are mirrored by the shaper.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shaping/shaping_face.hpp"

namespace hashgen {

enum class TextDirection : std::uint8_t { LeftToRight, RightToLeft };

struct ShapedGlyph {
    std::uint32_t glyph = 0;  // index in the run's face; 0 is its missing glyph
    std::size_t cluster = 0;  // byte offset of the first byte of its cluster
    float advance = 0.0f;     // pixels
    float x_offset = 0.0f;    // pixels, from the pen position
    float y_offset = 0.0f;    // pixels, up
};

struct ShapedRun {
    std::size_t begin = 0;  // bytes of the paragraph it covers
    std::size_t end = 0;
    std::uint8_t level = 0;    // bidi embedding level: odd is right to left
    std::uint32_t script = 0;  // ISO 15924 tag, as HarfBuzz names scripts
    const ShapingFace* face = nullptr;
    std::vector<ShapedGlyph> glyphs;  // in visual order, left to right
    float width = 0.0f;

    bool right_to_left() const { return (level & 1) != 0; }
};

struct PlacedRun {
    ShapedRun run;
    float x = 0.0f;  // of its left edge, from the line's left edge
};

struct ShapedLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    TextDirection direction = TextDirection::LeftToRight;  // the paragraph's
    std::vector<PlacedRun> runs;                           // in visual order, left to right
    float width = 0.0f;
};

class ShapedParagraph {
  public:
    // `text` must outlive the paragraph. Invalid bytes are each shaped as a
    // replacement character. Faces are asked from `faces`, which must
    // outlive the paragraph too. The base direction comes from the first
    // strong character, or is `base` when given (a line of a longer
    // paragraph, whose first strong character may be on an earlier line).
    ShapedParagraph(std::string_view text, FaceSource& faces,
                    std::optional<TextDirection> base = std::nullopt);

    TextDirection direction() const { return direction_; }
    // Runs in logical order, covering the paragraph.
    const std::vector<ShapedRun>& runs() const { return runs_; }
    std::string_view text() const { return text_; }

    // The line [begin, end) of the paragraph (offsets clamped to it), with its
    // runs in visual order and placed. A run cut by the line's ends, or by
    // white space that the line's end brings back to the paragraph's level,
    // is shaped again for its piece.
    ShapedLine shape_line(std::size_t begin, std::size_t end) const;

  private:
    struct Item {
        std::size_t first = 0;  // code points
        std::size_t last = 0;   // one past
        std::uint8_t level = 0;
        std::uint32_t script = 0;
        const ShapingFace* face = nullptr;
    };

    std::size_t point_at(std::size_t byte) const;
    ShapedRun shape(const Item& item) const;

    std::string_view text_;
    std::vector<std::uint32_t> points_;  // code points, as the shaper takes them
    std::vector<std::size_t> offsets_;   // byte offset of each code point, then the text's size
    std::vector<std::uint8_t> levels_;   // of each code point
    std::vector<std::uint32_t> scripts_;
    std::vector<const ShapingFace*> faces_;
    TextDirection direction_ = TextDirection::LeftToRight;
    std::vector<Item> items_;
    std::vector<ShapedRun> runs_;
};

}  // namespace hashgen
