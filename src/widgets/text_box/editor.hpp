#pragma once

// The editing path of the text boxes: a Dear ImGui text box bound to a field
// that changes the field only when the user edits it, with the clipboard
// shortcuts going through the Clipboard service byte for byte.

#include <cstddef>
#include <string>
#include <string_view>

struct ImVec2;

namespace hashgen {

class Clipboard;

// Lines longer than this never go to the editor: it lays out and reserves
// drawing memory for whole lines (about 100 bytes per character), so one
// long pasted line would cost gigabytes. Such a text is shown by a view of
// this layer's own instead.
inline constexpr std::size_t kMaxEditableLineBytes = std::size_t{1} << 20;

// The longest line of the text: bytes between line feeds.
std::size_t longest_line(std::string_view text);

// Whether some line of the text (all of it, in a one-line box) is too long
// for the editor.
bool has_line_too_long_to_edit(std::string_view text, bool multiline);

enum class EditOutcome {
    Drawn,      // the editor drew the box
    LeftEditor  // a paste gave the field a line too long for the editor: it went in
                // here, the box let go, and nothing was drawn
};

// Draws the box `label` (an ImGui label such as "##input") for `field`.
// `size` is passed to the toolkit (multi-line boxes). Without a clipboard the
// clipboard shortcuts do nothing.
EditOutcome edit_text_box(const char* label, std::string& field, bool multiline, const ImVec2& size,
                          Clipboard* clipboard);

}  // namespace hashgen
