#include "widgets/text_box/text_box_mouse.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "widgets/clipboard.hpp"

namespace hashgen {

namespace {

// The word (or blanks, or punctuation) or the line, with its line feed,
// at `at`.
std::pair<std::size_t, std::size_t> unit_at(TextModel& model, DragUnit unit, std::size_t at) {
    const std::string_view text = model.text();
    if (unit == DragUnit::Word) {
        return model.breaks().word_around(text, at);
    }
    if (unit == DragUnit::Line) {
        const LineIndex& lines = model.lines();
        const std::size_t line = lines.line_of(at);
        return {lines.start(line), line + 1 < lines.count() ? lines.start(line + 1) : text.size()};
    }
    return {at, at};
}

}  // namespace

// Selects what a drag reaches: from a click by characters, from a double-
// or triple-click by whole words or lines, from the one it started on to
// the one at `at`.
void drag_to(BoxMemory& memory, std::size_t at) {
    TextModel& model = *memory.model;
    if (memory.drag == DragUnit::Character) {
        model.set_caret(at, true);
        return;
    }
    const auto [from, to] = unit_at(model, memory.drag, at);
    if (from < memory.drag_from) {
        model.set_selection(memory.drag_to, from);
    } else {
        model.set_selection(memory.drag_from, std::max(to, memory.drag_to));
    }
}

// A press of the left button in the text: a click places the caret (Shift:
// extends the selection), a double-click selects a word, a triple-click a
// line; a drag from there selects on.
void click(BoxMemory& memory, std::size_t at, int count, bool shift) {
    TextModel& model = *memory.model;
    memory.goal_x.reset();
    memory.caret_time = kCaretMoved;
    if (count == 1 || shift) {
        model.set_caret(at, shift);
        memory.drag = DragUnit::Character;
        return;
    }
    memory.drag = count == 2 ? DragUnit::Word : DragUnit::Line;
    std::tie(memory.drag_from, memory.drag_to) = unit_at(model, memory.drag, at);
    model.set_selection(memory.drag_from, memory.drag_to);
}

// Offers a settled selection as PRIMARY; when a selection this box offered
// empties, gives PRIMARY up if no other box took it since.
void offer_primary(BoxMemory& memory, ImGuiID id, Clipboard& clipboard) {
    const TextModel& model = *memory.model;
    const Selection selection = model.selection();
    ImGuiID& owner = primary_owner();
    if (!selection.empty()) {
        if (memory.offered_version == model.version() && memory.offered_from == selection.from() &&
            memory.offered_to == selection.to()) {
            return;
        }
        memory.offered_version = model.version();
        memory.offered_from = selection.from();
        memory.offered_to = selection.to();
        if (clipboard.put_primary(model.selected_text())) {
            owner = id;
        }
        return;
    }
    if (memory.offered_to > memory.offered_from) {
        memory.offered_from = memory.offered_to = 0;
        if (owner == id) {
            clipboard.put_primary({});
            owner = 0;
        }
    }
}

}  // namespace hashgen
