#pragma once

// The editing path of the text boxes: a Dear ImGui text box bound to a field
// that changes the field only when the user edits it, with the clipboard
// shortcuts going through the Clipboard service byte for byte.

#include <string>

struct ImVec2;

namespace hashgen {

class Clipboard;

// Draws the box `label` (an ImGui label such as "##input") for `field`.
// `size` is passed to the toolkit (multi-line boxes). Without a clipboard the
// clipboard shortcuts do nothing.
void edit_text_box(const char* label, std::string& field, bool multiline, const ImVec2& size,
                   Clipboard* clipboard);

}  // namespace hashgen
