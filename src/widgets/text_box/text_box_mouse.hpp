#pragma once

// What the mouse does in a text box, apart from where it is: a click places
// the caret (Shift: extends the selection), a double-click selects a word
// and a triple-click a line, a drag selects on by the unit it started with;
// a settled selection is the X PRIMARY selection.

#include <imgui.h>

#include <cstddef>

#include "widgets/text_box/box_memory.hpp"

namespace hashgen {

class Clipboard;

// The caret's blink starts again from here after a move (seconds; shown
// while not above 0).
inline constexpr float kCaretMoved = -0.3f;

// A press of the left button at caret stop `at`; `count` 2 for a double,
// 3 for a triple click.
void click(BoxMemory& memory, std::size_t at, int count, bool shift);

// The button held and moved to caret stop `at`.
void drag_to(BoxMemory& memory, std::size_t at);

// Offers a settled selection of box `id` as PRIMARY; when a selection it
// offered empties, gives PRIMARY up if no other box took it since.
void offer_primary(BoxMemory& memory, ImGuiID id, Clipboard& clipboard);

}  // namespace hashgen
