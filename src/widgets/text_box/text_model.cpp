/*
 * Keeps the caller's string field in step with a version count, a short log of changes, a line
 * index, a cluster-aligned selection and an undo history. Each edit goes through edit(): replace()
 * swaps the bytes, the line index follows, the caret lands after the inserted cluster, changed()
 * logs the change and restamps the field, and the history records it. Undo and redo replay
 * recorded edits through apply(). attach() compares a stamp of the field's buffer, size, capacity
 * and sample bytes to spot writes made from outside, and then everything is rebuilt from the new
 * text.
 */
#include "widgets/text_box/text_model.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "widgets/text_box/utf8_text.hpp"
#include "widgets/utf8_count.hpp"

namespace hashgen {

namespace {

// Room a grown field keeps for what comes next: typing goes on for a long
// while before it grows again, and a large text gains a small fraction of
// its size, not the double the standard library would give it.
std::size_t slack(std::size_t size) {
    // The larger of 4096 and one sixty-fourth of the size: a 1 MiB text gets 16384 bytes of room,
    // and any text under 256 KiB gets 4096.
    return std::max<std::size_t>(4096, size / 64);
}

// Zero-fills `out` first, so the bytes past the text's end read as zeros and two copies taken at
// the same place compare equal byte for byte.
template <std::size_t N>
void copy_part(std::array<char, N>& out, std::string_view text, std::size_t at) {
    out.fill(0);
    if (at < text.size()) {
        std::memcpy(out.data(), text.data() + at, std::min(N, text.size() - at));
    }
}

}  // namespace

TextModel::TextModel(std::string& field) : field_(&field) {
    // Runs the full rebuild, so the first logged change is a whole-text change.
    replaced_from_outside();
}

void TextModel::attach(std::string& field) {
    // A different field is always taken in anew; the same field only when its stamp no longer
    // matches.
    if (&field != field_) {
        field_ = &field;
        replaced_from_outside();
    } else if (!stamp_matches()) {
        replaced_from_outside();
    }
}

void TextModel::replaced_from_outside() {
    std::string& text = *field_;
    make_showable(text);
    // Only texts longer than kCopiedBytes are regrown, and only when their free room is under half
    // the slack: a 1 MiB text with 4 KiB spare (under 8192) is copied into a buffer reserved at 1
    // MiB plus 16 KiB.
    if (text.capacity() - text.size() < slack(text.size()) / 2 && text.size() > kCopiedBytes) {
        // Room for typing now, while the new text is arriving anyway, so
        // that the first keystroke does not copy a large text.
        std::string roomy;
        roomy.reserve(text.size() + slack(text.size()));
        roomy.append(text);
        text.swap(roomy);
    }
    history_.clear();
    lines_.rebuild(text);
    // Both selection ends are passed through cluster_start on the new text, so they sit on cluster
    // boundaries of it.
    const auto keep = [&](std::size_t at) { return breaks_.cluster_start(text, at); };
    selection_ = {keep(selection_.anchor), keep(selection_.caret)};
    // The counted place belonged to the old text, so counting restarts from the text's start.
    place_at_ = 0;
    place_chars_ = 0;
    // Logs the whole new size as inserted with `whole` set; changed() also restamps, so the next
    // attach() sees a match.
    changed(0, 0, text.size(), true);
}

void TextModel::count_characters(bool count) {
    if (count && !counting_) {
        // Edits made while not counting moved the text under the place.
        place_at_ = 0;
        place_chars_ = 0;
    }
    counting_ = count;
}

void TextModel::characters_at(std::size_t at, long characters) {
    // Ignored while not counting or when `at` is past the end, so the place never points outside
    // the text.
    if (counting_ && at <= field_->size()) {
        place_at_ = at;
        place_chars_ = characters;
    }
}

long TextModel::characters_before(std::size_t at) {
    const std::string_view text = *field_;
    // Counts only the bytes between the last place and `at`: from place 100 with 90 characters,
    // `at` 110 over ten ASCII bytes gives 100, and going back to 105 then subtracts 5, giving 95.
    if (at >= place_at_) {
        place_chars_ += static_cast<long>(utf8_characters(text.substr(place_at_, at - place_at_)));
    } else {
        place_chars_ -= static_cast<long>(utf8_characters(text.substr(at, place_at_ - at)));
    }
    place_at_ = at;
    return place_chars_;
}

void TextModel::take_stamp() {
    const std::string& text = *field_;
    stamp_.data = text.data();
    stamp_.size = text.size();
    stamp_.capacity = text.capacity();
    // The 64-byte window starts 32 bytes before the caret, so the bytes on both sides of it are
    // sampled.
    stamp_.caret = selection_.caret > 32 ? selection_.caret - 32 : 0;
    if (text.size() <= kCopiedBytes) {
        stamp_.copy = text;
        return;
    }
    stamp_.copy.clear();
    copy_part(stamp_.head, text, 0);
    // Reached only when the size exceeds kCopiedBytes, so size minus 64 cannot wrap around.
    copy_part(stamp_.tail, text, text.size() - stamp_.tail.size());
    copy_part(stamp_.at_caret, text, stamp_.caret);
}

bool TextModel::stamp_matches() const {
    const std::string& text = *field_;
    // A reallocation, resize or shrink fails here before any bytes are compared.
    if (text.data() != stamp_.data || text.size() != stamp_.size ||
        text.capacity() != stamp_.capacity) {
        return false;
    }
    if (text.size() <= kCopiedBytes) {
        return text == stamp_.copy;
    }
    const auto same = [&](const auto& part, std::size_t at) {
        // A fresh array of the same type as the stored part, filled the same way, so the two
        // compare equal only if the sampled bytes are unchanged.
        std::remove_cvref_t<decltype(part)> now;
        copy_part(now, text, at);
        return now == part;
    };
    return same(stamp_.head, 0) && same(stamp_.tail, text.size() - stamp_.tail.size()) &&
           same(stamp_.at_caret, stamp_.caret);
}

void TextModel::changed(std::size_t at, std::size_t removed, std::size_t inserted, bool whole) {
    // The version goes up before the change is logged, so each change carries the version it
    // produced.
    ++version_;
    TextChange& change = changes_.emplace_back();
    change.version = version_;
    change.at = at;
    change.removed = removed;
    change.inserted = inserted;
    change.whole = whole;
    // Drops the oldest change once there are more than kKeptChanges; a reader older than that must
    // take the whole text anew.
    if (changes_.size() > kKeptChanges) {
        changes_.pop_front();
    }
    // Restamping here keeps the box's own edits from being taken for writes from outside.
    take_stamp();
}

void TextModel::changed(std::size_t at, long at_chars, std::string_view removed,
                        std::string_view inserted) {
    changed(at, removed.size(), inserted.size(), false);
    // A negative `at_chars` means counting is off: the character fields stay -1 and no text is
    // copied.
    if (at_chars < 0) {
        return;
    }
    TextChange& change = changes_.back();
    change.at_chars = at_chars;
    change.removed_chars = static_cast<long>(utf8_characters(removed));
    change.inserted_chars = static_cast<long>(utf8_characters(inserted));
    // Each side is copied only if it is at most kTextBytes long; a longer side leaves its text
    // empty.
    if (removed.size() <= TextChange::kTextBytes) {
        change.removed_text = removed;
    }
    if (inserted.size() <= TextChange::kTextBytes) {
        change.inserted_text = inserted;
    }
}

std::string_view TextModel::selected_text() const {
    return std::string_view(*field_).substr(selection_.from(), selection_.to() - selection_.from());
}

void TextModel::step(Step step, bool extend) {
    // Any caret move ends the open undo group, so typing after it starts a new group.
    history_.close_group();
    const std::string& text = *field_;
    const std::size_t caret = selection_.caret;
    std::size_t to = caret;
    switch (step) {
        case Step::Left:
            // Without Shift, a selection collapses to its start first.
            to = !extend && !selection_.empty() ? selection_.from()
                                                : breaks_.previous_cluster(text, caret);
            break;
        case Step::Right:
            to = !extend && !selection_.empty() ? selection_.to()
                                                : breaks_.next_cluster(text, caret);
            break;
        case Step::WordLeft:
            to = breaks_.previous_word_start(text, caret);
            break;
        case Step::WordRight:
            to = breaks_.next_word_end(text, caret);
            break;
        case Step::TextStart:
            to = 0;
            break;
        case Step::TextEnd:
            to = text.size();
            break;
    }
    selection_.caret = to;
    if (!extend) {
        selection_.anchor = to;
    }
}

void TextModel::set_caret(std::size_t at, bool extend) {
    history_.close_group();
    selection_.caret = breaks_.cluster_start(*field_, at);
    if (!extend) {
        selection_.anchor = selection_.caret;
    }
}

void TextModel::set_selection(std::size_t anchor, std::size_t caret) {
    history_.close_group();
    selection_ = {breaks_.cluster_start(*field_, anchor), breaks_.cluster_start(*field_, caret)};
}

void TextModel::select_all() {
    history_.close_group();
    selection_ = {0, field_->size()};
}

std::string TextModel::replace(std::size_t at, std::size_t count, std::string_view with) {
    std::string& text = *field_;
    std::string removed;
    // A whole-text replacement moves the old buffer out instead of copying it, so a select-all
    // delete of a large text copies nothing.
    if (at == 0 && count == text.size()) {
        // All of it (select all, Delete): the old buffer goes to the undo
        // history as it is, nothing is copied.
        removed = std::move(text);
        text = std::string(with);
        return removed;
    }
    removed.assign(text, at, count);
    const std::size_t size = text.size() - count + with.size();
    // Grows to the new size plus slack in one copy, assembling the head, the new bytes and the
    // tail: a full 1000-byte buffer taking 10 more bytes gets room for 1010 + 4096.
    if (size > text.capacity()) {
        std::string grown;
        grown.reserve(size + slack(size));
        grown.append(text, 0, at);
        grown.append(with);
        grown.append(text, at + count);
        text.swap(grown);
    } else {
        // The result fits the capacity, so the edit is done in place and the buffer's address is
        // kept.
        text.replace(at, count, with);
    }
    return removed;
}

std::string TextModel::replace(std::size_t at, std::size_t count, std::string&& with) {
    std::string& text = *field_;
    if (at == 0 && count == text.size()) {
        std::string removed = std::move(text);
        text = std::move(with);
        return removed;
    }
    return replace(at, count, std::string_view(with));
}

bool TextModel::edit(EditKind kind, std::size_t from, std::size_t to, std::string_view with) {
    // An empty range with nothing to insert changes nothing: no version bump, no log entry and no
    // history.
    if (from == to && with.empty()) {
        return false;
    }
    const Selection before = selection_;
    // Counted before replace(), since the bytes before `from` do not change and the count stays
    // valid afterwards.
    const long at_chars = counting_ ? characters_before(from) : -1;
    TextEdit record;
    record.at = from;
    record.removed = replace(from, to - from, with);
    record.removed_size = record.removed.size();
    record.inserted_size = with.size();
    // The inserted side is held only when short; a longer one stays in the field, and apply()
    // takes it back out when the edit is undone.
    if (with.size() < TextEdit::kHeldAlwaysBytes) {
        record.inserted = std::string(with);
    }
    lines_.edit(from, record.removed, with);
    // What was typed may join what follows into one cluster (e before a
    // combining mark, CR before LF): the caret goes after the cluster.
    std::size_t caret = from + with.size();
    if (!breaks_.is_cluster_boundary(*field_, caret)) {
        caret = breaks_.next_cluster(*field_, caret);
    }
    selection_.caret = selection_.anchor = caret;
    // The inserted view is read from the field after the edit, which is what the log describes.
    changed(from, at_chars, record.removed, std::string_view(*field_).substr(from, with.size()));
    history_.record(kind, std::move(record), before, selection_);
    return true;
}

bool TextModel::type(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // Typing over a selection is a step of its own.
    const EditKind kind = selection_.empty() ? EditKind::Typing : EditKind::Other;
    return edit(kind, selection_.from(), selection_.to(), text);
}

bool TextModel::insert(std::string_view text) {
    return edit(EditKind::Other, selection_.from(), selection_.to(), text);
}

bool TextModel::erase_selection() {
    return edit(EditKind::Other, selection_.from(), selection_.to(), {});
}

bool TextModel::backspace() {
    if (!selection_.empty()) {
        return erase_selection();
    }
    // With the caret at the start there is nothing behind it to remove.
    if (selection_.caret == 0) {
        return false;
    }
    // backspace_edit gives where the removal starts and the text that replaces the range up to the
    // caret.
    const BackspaceEdit removal = backspace_edit(breaks_, *field_, selection_.caret);
    return edit(EditKind::Backspace, removal.from, selection_.caret, removal.replacement);
}

bool TextModel::delete_forward() {
    if (!selection_.empty()) {
        return erase_selection();
    }
    const std::size_t end = breaks_.next_cluster(*field_, selection_.caret);
    return edit(EditKind::Delete, selection_.caret, end, {});
}

bool TextModel::delete_word_backward() {
    if (!selection_.empty()) {
        return erase_selection();
    }
    const std::size_t start = breaks_.previous_word_start(*field_, selection_.caret);
    return edit(EditKind::Other, start, selection_.caret, {});
}

bool TextModel::delete_word_forward() {
    if (!selection_.empty()) {
        return erase_selection();
    }
    const std::size_t end = breaks_.next_word_end(*field_, selection_.caret);
    return edit(EditKind::Other, selection_.caret, end, {});
}

void TextModel::apply(TextEdit& edit, bool reverse) {
    // `put` goes into the text, `out` leaves it: a large side is held by
    // the history only while it is out of the text.
    std::string& put = reverse ? edit.removed : edit.inserted;
    std::string& out = reverse ? edit.inserted : edit.removed;
    const std::size_t out_size = reverse ? edit.inserted_size : edit.removed_size;
    const std::size_t put_size = put.size();
    // A large side going into the text is moved in rather than copied, and afterwards the history
    // no longer holds it.
    const bool release = put_size >= TextEdit::kHeldAlwaysBytes;
    const long at_chars = counting_ ? characters_before(edit.at) : -1;
    std::string taken = release ? replace(edit.at, out_size, std::move(put))
                                : replace(edit.at, out_size, std::string_view(put));
    // Views the inserted bytes where they now sit in the field, since `put` may have been moved
    // from.
    const std::string_view in_text(field_->data() + edit.at, put_size);
    lines_.edit(edit.at, taken, in_text);
    if (release) {
        // Swapping with an empty string frees whatever buffer `put` still owns.
        std::string().swap(put);
    }
    changed(edit.at, at_chars, taken, in_text);
    // A size mismatch means the history did not hold the side now leaving the text (it was
    // released when it went in), so it keeps the removed bytes from here on.
    if (out.size() != out_size) {
        out = std::move(taken);
    }
}

bool TextModel::undo() {
    EditGroup* group = history_.take_undo();
    if (group == nullptr) {
        return false;
    }
    // The group's held bytes are measured before and after, so the history can adjust its byte
    // total.
    const std::size_t held = group->bytes();
    // Undone last edit first, so each edit's offsets refer to the text as it was right after that
    // edit.
    for (auto edit = group->edits.rbegin(); edit != group->edits.rend(); ++edit) {
        apply(*edit, true);
    }
    history_.held_changed(held, group->bytes());
    selection_ = group->before;
    // Restamped after the selection is restored, because the stamp samples bytes around the caret.
    take_stamp();
    return true;
}

bool TextModel::redo() {
    EditGroup* group = history_.take_redo();
    if (group == nullptr) {
        return false;
    }
    const std::size_t held = group->bytes();
    for (TextEdit& edit : group->edits) {
        apply(edit, false);
    }
    history_.held_changed(held, group->bytes());
    selection_ = group->after;
    take_stamp();
    return true;
}

}  // namespace hashgen
