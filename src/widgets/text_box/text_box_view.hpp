#pragma once

// What drawing a text box's lines needs to know: where the text is, how
// much of it is in sight, and each line in sight with its colours.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

namespace hashgen {

class GlyphPainter;
class LineShaper;

// Where the box's text is and how much of it is in sight.
struct View {
    ImVec2 origin;  // the text's top left corner, scrolled
    ImRect clip;    // what is drawn is cut to this
    float line_height = 0.0f;
    std::size_t visible = 1;  // lines in sight
    float inner_height = 0.0f;
    float inner_width = 0.0f;  // of the text area: right-to-left lines end at its right
    ImVec2 window_pos;         // of the window the box is in: the record's origin
    // Shapes the lines that need it (null: every line is drawn one
    // character at a time).
    LineShaper* shaper = nullptr;
    GlyphPainter* painter = nullptr;
};

// A visual line in sight and how it is drawn.
struct LineInSight {
    std::size_t index = 0;
    std::size_t begin = 0;  // bytes of the text
    std::size_t end = 0;
    float y = 0.0f;  // its top, on the screen
    // The selection shows on it; `past_end`: it goes on past the line's end.
    bool selected = false;
    bool past_end = false;
};

struct LineColours {
    ImU32 text = 0;
    ImU32 selected = 0;
    float past_end = 0.0f;  // pixels of selection shown past a line's end
};

}  // namespace hashgen
