#pragma once

// What the box reads off a shaped line besides its glyphs: the visual
// pieces a selection covers and each character's place for a screen
// reader. A selection in mixed text is not one stretch on screen: each
// cluster whose bytes are selected is highlighted where it is drawn.

#include <cstddef>
#include <string_view>
#include <vector>

#include "widgets/text_box/line_shaper.hpp"
#include "widgets/widget_record.hpp"

namespace hashgen {

struct Span {
    float left = 0.0f;  // pixels from the line's left edge
    float right = 0.0f;
};

// The stretches, left to right, of the clusters of `line` holding any byte
// of [from, to) (bytes of the line's text); touching ones are merged.
std::vector<Span> selected_spans(const ShapedBoxLine& line, std::size_t from, std::size_t to);

// Each character of `text` (the text `line` was shaped from) at its
// cluster's place, the cluster shared evenly among its characters in the
// cluster's direction, appended to `glyphs` in visual order. `offset`: the
// field's byte where `text` starts; `x`: the line's left edge in window
// coordinates.
void character_extents(const ShapedBoxLine& line, std::string_view text, std::size_t offset,
                       float x, std::vector<WidgetGlyph>& glyphs);

}  // namespace hashgen
