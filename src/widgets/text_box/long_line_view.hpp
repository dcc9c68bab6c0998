#pragma once

// A one-line box whose text is too long for the toolkit's editor (see
// kMaxEditableLineBytes): framed like the editor, showing the start of the
// text, drawing only what fits. It cannot be edited; a change of screen
// empties it, as it does every box.

#include <string_view>

namespace hashgen {

class MissingGlyphs;

void draw_long_line_box(const char* label, std::string_view text, MissingGlyphs* missing);

}  // namespace hashgen
