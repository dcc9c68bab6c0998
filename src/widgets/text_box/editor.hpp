#pragma once

// The editing path of the text boxes: a Dear ImGui text box bound to a field
// that changes the field only when the user edits it. The clipboard
// shortcuts go through the Clipboard service: copy and cut put the selected
// bytes of the field there as they are; paste puts the clipboard's text in
// with each ill-formed UTF-8 sequence and each NUL as U+FFFD (utf8_text.hpp),
// control characters kept.

#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace hashgen {

class Clipboard;

// No line longer than this is ever in the editor: it lays out and reserves
// drawing memory for whole lines (about 100 bytes per character), so one
// long line would cost gigabytes. A text with such a line is shown by a view
// of this layer's own instead, and the editor lets go of the box the moment
// an edit (typing, joining lines, pasting, undoing) would make one.
inline constexpr std::size_t kMaxEditableLineBytes = std::size_t{1} << 20;

// The longest line of the text: bytes between line feeds.
std::size_t longest_line(std::string_view text);

// Whether some line of the text (all of it, in a one-line box) is too long
// for the editor.
bool has_line_too_long_to_edit(std::string_view text, bool multiline);

enum class EditOutcome {
    Drawn,       // the editor drew the box
    LeftBefore,  // a paste gave the field a line too long for the editor: it went
                 // in here, the box let go, and nothing was drawn
    LeftAfter    // an edit gave the field such a line: the field holds the text
                 // it made, the box let go, and the editor drew it empty
};

// Draws the box `label` (an ImGui label such as "##input") for `field`,
// which is made showable UTF-8 first. `size` is passed to the toolkit
// (multi-line boxes). Without a clipboard the clipboard shortcuts do nothing.
EditOutcome edit_text_box(const char* label, std::string& field, bool multiline, const ImVec2& size,
                          Clipboard* clipboard);

// Call right after the editor drew box `id`: puts its cursor where the box
// was told to when it was handed over (box_memory.hpp), if anywhere.
void place_pending_cursor(ImGuiID id);

}  // namespace hashgen
