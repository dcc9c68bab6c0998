#pragma once

// Lines of a text box that one glyph per character, left to right, would
// draw wrong (marks, right-to-left text, emoji; see needs_shaping()) are
// shaped and put in visual order behind this interface, and drawn by glyph
// through a GlyphPainter. The box keeps its logical byte offsets; a shaped
// line tells where each of its clusters is drawn, for the caret, the
// selection, clicks and a screen reader's character extents.

#include <cstddef>
#include <string_view>
#include <vector>

#include "widgets/glyph_painter.hpp"

namespace hashgen {

// A cluster of a shaped line as drawn: the bytes of the line's text it
// covers (a ligature, a consonant with its vowel signs, an emoji sequence)
// and its left and right edges.
struct ShapedCluster {
    std::size_t begin = 0;  // bytes of the line's text
    std::size_t end = 0;
    float left = 0.0f;  // pixels from the line's left edge
    float right = 0.0f;
    bool right_to_left = false;
};

// Where a caret is drawn on a shaped line. At a boundary between runs of
// opposite directions it has a strong place (where a character of the
// paragraph's direction typed there would appear) and a weak one (where
// one of the other direction would); elsewhere both are the same.
struct ShapedCaret {
    float strong = 0.0f;  // pixels from the line's left edge
    float weak = 0.0f;
};

struct ShapedBoxLine {
    std::vector<PlacedGlyph> glyphs;  // in visual order, x from the line's left edge
    // Left to right; together they cover the line's bytes, each byte once.
    std::vector<ShapedCluster> clusters;
    float width = 0.0f;          // pixels
    bool right_to_left = false;  // the paragraph's direction, as given
};

class LineShaper {
  public:
    virtual ~LineShaper() = default;
    // One visual line of a box (without its line feed), in a paragraph
    // whose base direction is right to left or not (found from the
    // paragraph's first strong character, which may be on an earlier line).
    // The result stays valid until the next call.
    virtual const ShapedBoxLine& shape(std::string_view line, bool right_to_left) = 0;
    // Where a caret at byte `offset` of `line` (a result of shape()) is
    // drawn. An offset inside a cluster is taken as its start; offsets past
    // the line as its end.
    virtual ShapedCaret caret(const ShapedBoxLine& line, std::size_t offset) const = 0;
    // The cluster boundary nearest `x` pixels from the line's left edge, as
    // a byte offset of the line's text.
    virtual std::size_t offset_at(const ShapedBoxLine& line, float x) const = 0;
};

}  // namespace hashgen
