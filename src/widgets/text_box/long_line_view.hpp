#pragma once

// A one-line box whose text is too long for the toolkit's editor (see
// kMaxEditableLineBytes): framed like the editor, showing the start of the
// text and drawing only what fits. It cannot be edited in place, but it can
// be focused (a click, Tab), and then its whole text is selected: Delete or
// Backspace empties it, typing or a paste replaces it, copy and cut take it
// whole. Once its text fits the editor, the editor takes the box over with
// the cursor at the end.

#include <string>

namespace hashgen {

class Clipboard;
class MissingGlyphs;

// `field` must be showable UTF-8. take_focus: the box is focused from this
// frame on (the editor just let go of it). Without a clipboard the clipboard
// shortcuts do nothing.
void draw_long_line_box(const char* label, std::string& field, bool take_focus,
                        Clipboard* clipboard, MissingGlyphs* missing);

}  // namespace hashgen
