/*
 * Keeps undo and redo as two deques of edit groups, with a running count of the text bytes they
 * hold. record empties redo, then merges the edit into the newest undo group when continues says
 * it extends it; otherwise it closes that group and starts a new one. take_undo and take_redo move
 * the newest group between the deques and return it there. The caller then reports through
 * held_changed how many bytes that group holds, and trim drops the oldest undo groups past
 * kMaxBytes.
 */
#include "widgets/text_box/edit_history.hpp"

#include <utility>

namespace hashgen {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `edit` continues `group`'s last edit of the same kind.
bool continues(const EditGroup& group, EditKind kind, const TextEdit& edit) {
    // A closed group takes nothing more: one of kind Other, one ended by a caret move, or one
    // taken by undo.
    if (!group.open || group.kind != kind || group.edits.empty()) {
        return false;
    }
    const TextEdit& last = group.edits.back();
    // A side longer than kHeldAlwaysBytes may be out of its string, so such edits never merge.
    const auto held = [](const TextEdit& e) {
        return e.removed.size() == e.removed_size && e.inserted.size() == e.inserted_size;
    };
    if (!held(last) || !held(edit)) {
        return false;
    }
    switch (kind) {
        // "hel" inserted at 0 continues with "l" at 3; once "hello " ends in a blank, typing "w"
        // starts a new group.
        case EditKind::Typing:
            // A word typed after blanks starts a new group.
            return edit.removed.empty() && edit.at == last.at + last.inserted.size() &&
                   !(last.inserted.empty()
                         ? false
                         : is_blank(last.inserted.back()) && !edit.inserted.empty() &&
                               !is_blank(edit.inserted.front()));
        // A removal continues when it ends where the last began. Removing a non-blank after a
        // removal that began with a blank starts a new group.
        case EditKind::Backspace:
            // Deleting back into the word before the blanks starts a new group.
            return edit.at + edit.removed.size() == last.at &&
                   !(last.removed.empty()
                         ? false
                         : is_blank(last.removed.front()) && !edit.removed.empty() &&
                               !is_blank(edit.removed.back()));
        case EditKind::Delete:
            // Forward deletes stay at one offset while the text after them slides up.
            return edit.at == last.at && edit.inserted.empty() && last.inserted.empty();
        case EditKind::Other:
            return false;
    }
    return false;
}

}  // namespace

std::size_t EditGroup::bytes() const {
    std::size_t total = 0;
    for (const TextEdit& edit : edits) {
        total += edit.removed.size() + edit.inserted.size();
    }
    return total;
}

void EditHistory::record(EditKind kind, TextEdit edit, Selection before, Selection after) {
    // Subtracted before clearing, so bytes_ stays the sum of both deques.
    for (const EditGroup& group : redo_) {
        bytes_ -= group.bytes();
    }
    redo_.clear();
    bytes_ += edit.removed.size() + edit.inserted.size();
    if (!undo_.empty() && continues(undo_.back(), kind, edit)) {
        EditGroup& group = undo_.back();
        TextEdit& last = group.edits.back();
        // Joined into the last edit where they meet, so a long run of typing
        // is one edit, not one per character.
        // (Typing and deleting edit a few characters at a time: both
        // sides are held.)
        if (kind == EditKind::Typing) {
            last.inserted += edit.inserted;
            last.inserted_size += edit.inserted_size;
        } else if (kind == EditKind::Delete) {
            last.removed += edit.removed;
            last.removed_size += edit.removed_size;
        } else if (edit.inserted.empty() && last.inserted.empty()) {
            last.removed.insert(0, edit.removed);
            last.removed_size += edit.removed_size;
            last.at = edit.at;
        } else {
            // A Backspace edit that also inserted stays a separate edit in the group.
            group.edits.push_back(std::move(edit));
        }
        // `before` stays that of the group's first edit, so undo restores the selection from
        // before the whole run.
        group.after = after;
    } else {
        close_group();
        EditGroup group;
        group.kind = kind;
        group.edits.push_back(std::move(edit));
        group.before = before;
        group.after = after;
        group.open = kind != EditKind::Other;
        undo_.push_back(std::move(group));
    }
    trim();
}

void EditHistory::close_group() {
    if (!undo_.empty()) {
        undo_.back().open = false;
    }
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
}

EditGroup* EditHistory::take_undo() {
    if (undo_.empty()) {
        return nullptr;
    }
    // Closed, so typing after an undo or redo never merges into it.
    undo_.back().open = false;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return &redo_.back();
}

EditGroup* EditHistory::take_redo() {
    if (redo_.empty()) {
        return nullptr;
    }
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return &undo_.back();
}

void EditHistory::held_changed(std::size_t before, std::size_t after) {
    bytes_ = bytes_ - before + after;
}

void EditHistory::trim() {
    // Only undo groups are dropped, and never the last one.
    while (bytes_ > kMaxBytes && undo_.size() > 1) {
        bytes_ -= undo_.front().bytes();
        undo_.pop_front();
    }
}

}  // namespace hashgen
