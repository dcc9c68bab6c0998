#pragma once

// Lines already shaped (glyph indices and positions, in visual order) drawn
// from the font atlas. The widgets know glyphs only by these numbers; the font
// layer behind the interface holds the faces and takes each glyph into the
// atlas the first time it is drawn.

#include <imgui.h>

#include <cstdint>
#include <span>

namespace hashgen {

struct PlacedGlyph {
    std::uint32_t face = 0;   // a face the painter knows
    std::uint32_t glyph = 0;  // index of the glyph in that face
    float x = 0.0f;           // pen position, pixels from the line's left edge
    float y = 0.0f;           // pixels up from the baseline
};

class GlyphPainter {
  public:
    virtual ~GlyphPainter() = default;
    // Draws the glyphs of one line whose top left corner is `origin`, with the
    // baseline where the font's own text has it. A glyph the atlas does not
    // hold yet is noted and left out: it is taken in between layouts, and the
    // frame is laid out again with it.
    virtual void draw_line(ImDrawList& draw, ImVec2 origin, std::span<const PlacedGlyph> glyphs,
                           ImU32 colour) = 0;
};

}  // namespace hashgen
