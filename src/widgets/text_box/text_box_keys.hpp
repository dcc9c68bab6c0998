#pragma once

// The keys of a focused text box, as a GTK text view has them, apart from
// the toolkit: the caret moves by grapheme cluster and ICU word, Home and
// End go to the ends of the visual line, Up, Down and the page keys keep
// the column they started from, and the clipboard keys go through the
// Clipboard interface with the bytes as they are (CR and TAB included).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"

namespace hashgen {

class Clipboard;

enum class BoxKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Enter,
    Insert,
    A,
    C,
    V,
    X,
    Y,
    Z,
};

struct KeyPress {
    BoxKey key = BoxKey::Left;
    bool ctrl = false;
    bool shift = false;
};

// The box a key acts in. The layout must follow the model's last edit.
struct KeyTarget {
    TextModel& model;
    const TextLayout& layout;
    const TextMetrics& metrics;
    Clipboard* clipboard = nullptr;
    bool multiline = true;
    std::size_t page_lines = 1;  // visual lines in sight
    // The column Up and Down keep (pixels); any other key forgets it.
    std::optional<float>* goal_x = nullptr;
};

enum class KeyResult {
    Ignored,  // not a key of the box (Tab, Enter in a one-line box...)
    Moved,    // the caret or selection moved, or nothing changed
    Edited,   // the text changed
    Leave,    // the box lets go of the keyboard (Enter in a one-line box)
};

KeyResult press_key(const KeyTarget& target, KeyPress press);

// Puts a clipboard's text in place of the selection, each ill-formed UTF-8
// sequence and NUL as U+FFFD (utf8_text.hpp); nothing when it holds none.
bool paste_text(TextModel& model, const std::optional<std::string>& offered);

// Characters typed, as a box takes them: no control characters but a line
// feed in a multi-line box, no DEL, no TAB typed with Shift, and a lone
// surrogate (a platform may hand one over) as U+FFFD.
std::string typed_text(std::u32string_view typed, bool multiline, bool shift);

}  // namespace hashgen
