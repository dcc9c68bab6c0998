#pragma once

// What a text box knows of its text besides the text itself. The field (a
// std::string the rest of the program reads: generate, Compare, the
// clipboard) stays the one truth; around it the model keeps
// - a version, bumped by every change, so nothing reads the text again to
//   learn that it changed, and the last changes, so a layout redoes only
//   what an edit touched (and, while asked, each also in characters, with
//   its short texts, for a screen reader);
// - the index of line starts, updated edit by edit;
// - the caret and the selection's anchor, in bytes, always on cluster
//   boundaries;
// - the undo history.
//
// Writes from outside the box (a digest filling Output, a screen change
// emptying the boxes, a paste button, a screen reader setting the text) go
// straight to the field. attach() notices them at the next frame without
// reading the text: the field's buffer, size and capacity, with a copy of a
// short text (up to kCopiedBytes) and, of a longer one, its two ends and the
// bytes around the caret. Only a rewrite of a long text in place keeping
// its size, its ends and the bytes at the caret would go unseen; no writer
// does that, and one that might calls replaced_from_outside().
//
// Edits keep the field one contiguous std::string, which every reader of
// the field takes as it is. An edit moves the tail: at the start of 50 MB
// that is 3 to 5 ms on a two-core machine (bench/text/text_box_bench,
// TailMove), nearly all an edit there costs; the index and the layout add
// a cost per block, not per line. Growth is by a bounded slack, not
// doubling, so the field stays near its text's size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "widgets/text_box/edit_history.hpp"
#include "widgets/text_box/line_index.hpp"
#include "widgets/text_box/text_breaks.hpp"

namespace hashgen {

// One change of the text: [at, at + removed) of the old text gave way to
// `inserted` bytes. `whole`: the text was replaced from outside.
struct TextChange {
    static constexpr std::size_t kTextBytes = 4096;  // longest side kept as text

    std::uint64_t version = 0;  // the version it made
    std::size_t at = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    bool whole = false;
    // The same in characters, for a screen reader, while the model counts
    // them (count_characters); -1 when not counted.
    long at_chars = -1;
    long removed_chars = -1;
    long inserted_chars = -1;
    // The removed and inserted bytes themselves, when counted and at most
    // kTextBytes long (a long removal is not copied).
    std::string removed_text;
    std::string inserted_text;
};

class TextModel {
  public:
    static constexpr std::size_t kCopiedBytes = std::size_t{64} << 10;
    static constexpr std::size_t kKeptChanges = 256;

    // Binds the model to `field` (made showable UTF-8 first).
    explicit TextModel(std::string& field);

    // Call at each frame before using the model: binds it to `field` (the
    // same field, or another) and takes in a write from outside.
    void attach(std::string& field);
    // The field was written from outside the box: the text is made showable,
    // the undo history forgotten, the caret kept where it can be.
    void replaced_from_outside();

    // Whether each edit from now on is also told in characters (TextChange):
    // counted from the place of the edit before, so typing costs a few
    // bytes' count however long the text.
    void count_characters(bool count);
    // A character boundary `at` of the text as it is and the characters
    // before it, counted elsewhere (the box counts its caret's): the next
    // edit counts from there when it is nearer.
    void characters_at(std::size_t at, long characters);

    const std::string& text() const { return *field_; }
    std::uint64_t version() const { return version_; }
    // The changes that made the last versions, oldest first (at most
    // kKeptChanges): a reader at a version older than the first one's
    // predecessor takes the whole text anew.
    const std::deque<TextChange>& changes() const { return changes_; }
    const LineIndex& lines() const { return lines_; }
    TextBreaks& breaks() { return breaks_; }

    const Selection& selection() const { return selection_; }
    std::size_t caret() const { return selection_.caret; }
    std::string_view selected_text() const;

    // Caret moves. extend: the anchor stays (Shift). Any move ends the open
    // undo group.
    enum class Step { Left, Right, WordLeft, WordRight, TextStart, TextEnd };
    void step(Step step, bool extend);
    // Puts the caret at `at` (moved back to a cluster boundary).
    void set_caret(std::size_t at, bool extend);
    void set_selection(std::size_t anchor, std::size_t caret);
    void select_all();

    // Edits. Each returns whether the text changed. `text` must be showable
    // UTF-8 (utf8_text.hpp).
    bool type(std::string_view text);    // replaces the selection; groups by word
    bool insert(std::string_view text);  // a paste: a step of its own
    bool erase_selection();              // a cut or Delete on a selection
    bool backspace();
    bool delete_forward();
    bool delete_word_backward();
    bool delete_word_forward();
    bool undo();
    bool redo();

  private:
    struct Stamp {
        const char* data = nullptr;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::string copy;  // short texts
        std::array<char, 64> head{};
        std::array<char, 64> tail{};
        std::array<char, 64> at_caret{};
        std::size_t caret = 0;
    };
    void take_stamp();
    bool stamp_matches() const;

    // Replaces [at, at + count) with `with`; returns the removed bytes.
    std::string replace(std::size_t at, std::size_t count, std::string_view with);
    // The same, taking `with`'s buffer when it becomes the whole text.
    std::string replace(std::size_t at, std::size_t count, std::string&& with);
    bool edit(EditKind kind, std::size_t from, std::size_t to, std::string_view with);
    // The characters before byte `at` (on a character boundary), counted on
    // from the last place counted, which then moves to `at`. Called before
    // an edit at `at`: what precedes it stays, so the place holds after it.
    long characters_before(std::size_t at);
    void changed(std::size_t at, std::size_t removed, std::size_t inserted, bool whole);
    // The same for an edit at `at` whose characters were counted before it
    // (`at_chars`, -1 when not counting).
    void changed(std::size_t at, long at_chars, std::string_view removed,
                 std::string_view inserted);
    void apply(TextEdit& edit, bool reverse);

    std::string* field_;
    std::uint64_t version_ = 1;
    std::deque<TextChange> changes_;
    LineIndex lines_;
    TextBreaks breaks_;
    EditHistory history_;
    Selection selection_;
    Stamp stamp_;
    bool counting_ = false;
    // A character boundary and the characters before it (valid while counting).
    std::size_t place_at_ = 0;
    long place_chars_ = 0;
};

}  // namespace hashgen
