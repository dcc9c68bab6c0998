#pragma once

// Undo and redo of a text box: groups of edits, each undone and redone as
// one step. Typing and deleting group as desktop editors group them: a run
// of typed characters is one step up to the end of a word and the blanks
// after it ("hello world" is undone as "world", then "hello "); so is a run
// of Backspace or Delete presses; a paste, a cut, a drop or anything that
// replaced a selection is a step of its own; moving the caret ends a group.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hashgen {

// [at, at + removed_size) of the text gave way to `inserted_size` bytes.
// A side shorter than kHeldAlwaysBytes is kept in `removed` / `inserted`
// always; a longer one only while it is out of the text (the removed bytes
// until the edit is undone, the inserted bytes once it is), so that a large
// edit (select all + Delete, a large paste) keeps its bytes once: in the
// text or in the history.
struct TextEdit {
    static constexpr std::size_t kHeldAlwaysBytes = std::size_t{64} << 10;
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    std::size_t removed_size = 0;
    std::size_t inserted_size = 0;
};

enum class EditKind { Typing, Backspace, Delete, Other };

struct Selection {
    std::size_t anchor = 0;
    std::size_t caret = 0;
    std::size_t from() const { return anchor < caret ? anchor : caret; }
    std::size_t to() const { return anchor < caret ? caret : anchor; }
    bool empty() const { return anchor == caret; }
    bool operator==(const Selection&) const = default;
};

struct EditGroup {
    EditKind kind = EditKind::Other;
    std::vector<TextEdit> edits;  // in the order they were made
    Selection before;             // restored by undo
    Selection after;              // restored by redo
    bool open = true;             // later edits of its kind may join it
    std::size_t bytes() const;
};

class EditHistory {
  public:
    // Bytes of removed and inserted text kept for undo and redo: older
    // groups are dropped beyond it (the newest group is always kept).
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // Records an edit just made; it joins the open group when it continues
    // it. Clears what could be redone.
    void record(EditKind kind, TextEdit edit, Selection before, Selection after);
    // The next edit starts a group of its own (the caret moved).
    void close_group();
    void clear();

    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    // The group to undo / redo, moved to the other list.
    EditGroup* take_undo();
    EditGroup* take_redo();
    // The group taken last now holds `after` bytes where it held `before`
    // (undoing or redoing a large edit moves its bytes between the text and
    // the history).
    void held_changed(std::size_t before, std::size_t after);

  private:
    void trim();

    std::deque<EditGroup> undo_;
    std::deque<EditGroup> redo_;
    std::size_t bytes_ = 0;  // held by undo_ and redo_
};

}  // namespace hashgen
