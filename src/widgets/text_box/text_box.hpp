#pragma once

// The text box of this kit: one widget that shows and edits its field,
// focused or not, with a model (text_model.hpp), an incremental layout
// (text_layout.hpp) and the keys of a GTK text view (text_box_keys.hpp).
// A multi-line box wraps at its width and scrolls down beside a scrollbar;
// a one-line box does not wrap and scrolls sideways to the caret. Only the
// lines in sight are drawn, and each only as far as the box shows it, so a
// frame costs the same for a short text and for a line of 30 MB.
//
// From the toolkit it takes the frame, the focus ring, the Tab stop and the
// colours; its own state lives on the toolkit's context (box_memory.hpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widget_record.hpp"

namespace hashgen {

class Clipboard;
class GlyphPainter;
class LineShaper;
class MissingGlyphs;

struct TextBoxOptions {
    const char* label = "";  // a Dear ImGui label, "##input"
    bool multiline = false;
    int visible_lines = 1;  // multi-line boxes: the height in lines
    Clipboard* clipboard = nullptr;
    MissingGlyphs* missing = nullptr;  // notes the characters drawn the font lacks
    // When not null: receives the lines drawn, as far as each is drawn
    // (window coordinates).
    std::vector<WidgetLine>* lines = nullptr;
    // Count the caret and selection of a focused box, and the edits of the
    // frame, in characters.
    bool count_caret = false;
    // When both are set: lines that need it are shaped and drawn by glyph
    // (right-to-left text, marks, emoji); otherwise every line is drawn one
    // character at a time.
    LineShaper* shaper = nullptr;
    GlyphPainter* painter = nullptr;
};

struct TextBoxOutcome {
    bool focused = false;
    // The layout is not finished: more frames, without waiting for input.
    bool wants_more_frames = false;
    // Characters; -1 when not counted.
    int caret = -1;
    int selection_start = -1;
    int selection_end = -1;
    // With count_caret: the text's version and this frame's edits in
    // characters (WidgetRecord's fields of the same names).
    std::uint64_t text_version = 0;
    std::uint64_t edits_from = 0;
    bool edits_known = false;
    std::vector<CharEdit> edits;
};

// Draws the box for `field` (made showable UTF-8 first) and applies what
// the user did in it this frame.
TextBoxOutcome draw_text_box(const TextBoxOptions& options, std::string& field);

// Selects characters `anchor` to `caret` of box `id` over `field`, between
// frames (a screen reader's request): offsets past the end are the end, and
// each moves back to the start of its cluster. The box shows the caret at
// its next draw. Equal offsets put the caret there, selecting nothing.
void select_in_text_box(unsigned int id, std::string& field, long anchor, long caret);

}  // namespace hashgen
