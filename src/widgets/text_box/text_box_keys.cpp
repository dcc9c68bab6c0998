/*
 * Turns a key press on a focused box into a TextModel call, and turns typed or pasted text into
 * the UTF-8 the model takes. press_key first clears the remembered column for any key but Up, Down
 * and the page keys, then dispatches. Caret steps go to TextModel::step. Vertical moves and
 * Home/End ask the TextLayout for the caret's visual line and hit-test a position on a line.
 * Clipboard keys go through copy and paste. The layout must describe the model's current text,
 * since every line number and offset comes from it.
 */
#include "widgets/text_box/text_box_keys.hpp"

#include <algorithm>
#include <limits>

#include "widgets/clipboard.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

// Moves the caret `lines` visual lines up (negative) or down, keeping the
// column; past the first or last line, to the text's start or end.
void move_lines(const KeyTarget& target, std::ptrdiff_t lines, bool extend) {
    TextModel& model = target.model;
    const std::string_view text = model.text();
    const TextLayout::Caret caret = target.layout.caret(target.metrics, text, model.caret());
    const float x = target.goal_x->value_or(caret.x);
    const auto line = static_cast<std::ptrdiff_t>(caret.line) + lines;
    const auto count = static_cast<std::ptrdiff_t>(target.layout.line_count());
    // Past the first visual line the caret goes to the text's start, and past the last line to its
    // end.
    if (line < 0) {
        model.set_caret(0, extend);
    } else if (line >= count) {
        model.set_caret(text.size(), extend);
    } else {
        model.set_caret(target.layout.hit(target.metrics, text, model.breaks(),
                                          static_cast<std::size_t>(line), x),
                        extend);
    }
    *target.goal_x = x;
}

// Hit-testing at the largest float asks the layout for the position beyond the line's right edge,
// which is the end of the caret's visual line.
void line_end(const KeyTarget& target, bool extend) {
    TextModel& model = target.model;
    const std::string_view text = model.text();
    const std::size_t line = target.layout.caret(target.metrics, text, model.caret()).line;
    model.set_caret(target.layout.hit(target.metrics, text, model.breaks(), line,
                                      std::numeric_limits<float>::max()),
                    extend);
}

// Takes the line's starting offset straight from the layout, with no hit test.
void line_start(const KeyTarget& target, bool extend) {
    TextModel& model = target.model;
    const std::size_t line = target.layout.caret(target.metrics, model.text(), model.caret()).line;
    model.set_caret(target.layout.line_start(line), extend);
}

// Takes the model's own report, so a delete or undo that changed nothing counts as Moved.
KeyResult edited(bool changed) {
    return changed ? KeyResult::Edited : KeyResult::Moved;
}

KeyResult copy(const KeyTarget& target, bool cut) {
    TextModel& model = target.model;
    // Without a selection or a clipboard, copy and cut do nothing.
    if (model.selection().empty() || target.clipboard == nullptr) {
        return KeyResult::Moved;
    }
    // The copy goes first: a cut the clipboard refused removes nothing.
    if (!target.clipboard->put_text(model.selected_text()) || !cut) {
        return KeyResult::Moved;
    }
    return edited(model.erase_selection());
}

KeyResult paste(const KeyTarget& target) {
    if (target.clipboard == nullptr) {
        return KeyResult::Moved;
    }
    // An absent or empty clipboard text inserts nothing and reports Moved.
    return edited(paste_text(target.model, target.clipboard->get_text()));
}

KeyResult step(TextModel& model, TextModel::Step step, bool extend) {
    model.step(step, extend);
    return KeyResult::Moved;
}

}  // namespace

KeyResult press_key(const KeyTarget& target, KeyPress press) {
    TextModel& model = target.model;
    const bool ctrl = press.ctrl;
    const bool shift = press.shift;
    const bool vertical = press.key == BoxKey::Up || press.key == BoxKey::Down ||
                          press.key == BoxKey::PageUp || press.key == BoxKey::PageDown;
    // goal_x is dereferenced unconditionally, so every target must point it at storage kept
    // between presses.
    if (!vertical) {
        target.goal_x->reset();
    }
    // At least one line, so the page keys still move when no line is in sight.
    const auto page = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, target.page_lines));
    switch (press.key) {
        case BoxKey::Left:
            return step(model, ctrl ? TextModel::Step::WordLeft : TextModel::Step::Left, shift);
        case BoxKey::Right:
            return step(model, ctrl ? TextModel::Step::WordRight : TextModel::Step::Right, shift);
        case BoxKey::Up:
        case BoxKey::Down:
        case BoxKey::PageUp:
        case BoxKey::PageDown: {
            // A one-line box ignores all four vertical keys.
            if (!target.multiline) {
                return KeyResult::Ignored;
            }
            const std::ptrdiff_t lines = press.key == BoxKey::Up       ? -1
                                         : press.key == BoxKey::Down   ? 1
                                         : press.key == BoxKey::PageUp ? -page
                                                                       : page;
            move_lines(target, lines, shift);
            return KeyResult::Moved;
        }
        case BoxKey::Home:
            if (ctrl) {
                return step(model, TextModel::Step::TextStart, shift);
            }
            line_start(target, shift);
            return KeyResult::Moved;
        case BoxKey::End:
            if (ctrl) {
                return step(model, TextModel::Step::TextEnd, shift);
            }
            line_end(target, shift);
            return KeyResult::Moved;
        case BoxKey::Backspace:
            return edited(ctrl ? model.delete_word_backward() : model.backspace());
        case BoxKey::Delete:
            if (shift && !ctrl) {
                return copy(target, true);  // Shift+Delete cuts
            }
            return edited(ctrl ? model.delete_word_forward() : model.delete_forward());
        case BoxKey::Enter:
            // In a one-line box Enter gives up the keyboard rather than inserting a line feed.
            if (!target.multiline) {
                return KeyResult::Leave;
            }
            return edited(model.type("\n"));
        case BoxKey::Insert:
            // Ctrl+Insert copies and Shift+Insert pastes. Either modifier alone works; both or
            // neither is Ignored.
            if (ctrl && !shift) {
                return copy(target, false);
            }
            if (shift && !ctrl) {
                return paste(target);
            }
            return KeyResult::Ignored;
        // The letter keys leave the first switch and are handled only with Ctrl in the second.
        case BoxKey::A:
        case BoxKey::C:
        case BoxKey::V:
        case BoxKey::X:
        case BoxKey::Y:
        case BoxKey::Z:
            break;
    }
    if (!ctrl) {
        return KeyResult::Ignored;  // a letter: typed, not a shortcut
    }
    switch (press.key) {
        case BoxKey::A:
            model.select_all();
            return KeyResult::Moved;
        case BoxKey::C:
            return copy(target, false);
        case BoxKey::X:
            return copy(target, true);
        case BoxKey::V:
            return paste(target);
        case BoxKey::Z:
            // Ctrl+Shift+Z redoes, like Ctrl+Y.
            return edited(shift ? model.redo() : model.undo());
        case BoxKey::Y:
            return edited(model.redo());
        default:
            return KeyResult::Ignored;
    }
}

bool paste_text(TextModel& model, const std::optional<std::string>& offered) {
    if (!offered || offered->empty()) {
        return false;
    }
    // Well-formed text goes in as it is. Anything else is converted first, so the model only ever
    // receives showable UTF-8.
    if (is_showable_utf8(*offered)) {
        return model.insert(*offered);
    }
    return model.insert(showable_utf8(*offered));
}

std::string typed_text(std::u32string_view typed, bool multiline, bool shift) {
    std::string text;
    for (char32_t c : typed) {
        // Every character below 0x20 is dropped, tab included, except a line feed in a multi-line
        // box. DEL is dropped too.
        if ((c < 0x20 && !(c == '\n' && multiline)) || c == 0x7F || (c == '\t' && shift)) {
            continue;
        }
        // Surrogate code points and values beyond U+10FFFF cannot be encoded, so they become
        // U+FFFD.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        // Standard UTF-8 by range: U+00E9 gives 0xC3 0xA9 (0xC0|3, 0x80|0x29), and U+20AC gives
        // 0xE2 0x82 0xAC.
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace hashgen
