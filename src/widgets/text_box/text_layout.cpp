#include "widgets/text_box/text_layout.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "widgets/text_box/glyph_run.hpp"
#include "widgets/text_box/text_breaks.hpp"
#include "widgets/text_box/text_model.hpp"

namespace hashgen {

namespace {

// No line of a one-line box is ever this wide.
constexpr float kNoWrapWidth = 1.0e12f;

// After a place where no snapshot could be taken, the next try comes soon.
constexpr std::size_t kSnapshotRetryBytes = 256;

constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

std::size_t shifted(std::size_t value, std::int64_t shift) {
    return static_cast<std::size_t>(static_cast<std::int64_t>(value) + shift);
}

}  // namespace

bool TextLayout::Snapshot::same_future(const Snapshot& other, TextMetrics::Units limit) const {
    if (at != other.at || after_blank != other.after_blank) {
        return false;
    }
    // Both in blanks hanging past the line's end: the next character that
    // is not a blank starts a line in both, whatever came before.
    if (after_blank && line_width > limit && other.line_width > limit) {
        return true;
    }
    if (loose || other.loose || line_start != other.line_start || line_width != other.line_width) {
        return false;
    }
    // Inside a word the next characters may still break the line before
    // this place (into the cluster or, in Thai, back to a word's start):
    // lines the old pass laid out there may be gone. Only after blanks or
    // at a line's start is every later line after it.
    if (!after_blank && at != line_start) {
        return false;
    }
    // After blanks the word is not known yet: the next character starts it
    // (or hangs with them, a mark on a blank).
    return after_blank || (word_start == other.word_start && word_width == other.word_width &&
                           cluster_start == other.cluster_start &&
                           cluster_width == other.cluster_width && tail == other.tail);
}

TextLayout::Snapshot TextLayout::SnapshotShift::operator()(Snapshot snapshot,
                                                           std::int64_t by) const {
    snapshot.at = shifted(snapshot.at, by);
    snapshot.line_start = shifted(snapshot.line_start, by);
    snapshot.word_start = shifted(snapshot.word_start, by);
    snapshot.cluster_start = shifted(snapshot.cluster_start, by);
    return snapshot;
}

void TextLayout::Old::keep_after(std::size_t end, std::int64_t shift, TextMetrics::Units limit) {
    starts.drop_front(starts.partition_point(first_start, starts.size(),
                                             [end](std::size_t s) { return s <= end; }));
    starts.shift(shift);
    // A snapshot is kept when its whole line lies past the edit, or when it
    // hangs in blanks (loose from then on: the line before it changed).
    // Along the line holding the edit's end, those that hang come last.
    const auto keep = [&](Snapshots& list, std::size_t first) {
        const std::size_t after = list.partition_point(
            first, list.size(), [end](const Snapshot& s) { return s.at <= end; });
        const std::size_t next_line = list.partition_point(
            after, list.size(), [end](const Snapshot& s) { return s.line_start <= end; });
        const std::size_t hanging = list.partition_point(
            after, next_line, [limit](const Snapshot& s) { return !s.hangs(limit); });
        if (hanging < next_line) {
            // Their line's start is gone or moved: those of this line (in
            // both lists) share a key in its place, just past the edit.
            list.change(hanging, next_line, [key = end + 1](Snapshot& s) {
                s.loose = true;
                s.line_start = key;
            });
        }
        list.drop_front(hanging);
        list.shift(shift);
    };
    keep(snapshots, first_snapshot);
    keep(passes, first_pass);
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::Old::clear() {
    starts.clear();
    snapshots.clear();
    passes.clear();
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::Old::compact() {
    starts.drop_front(first_start);
    snapshots.drop_front(first_snapshot);
    passes.drop_front(first_pass);
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::Old::drop_through(std::size_t at) {
    first_start =
        starts.partition_point(first_start, starts.size(), [at](std::size_t s) { return s <= at; });
    const auto through = [at](const Snapshot& s) { return s.at <= at; };
    first_snapshot = snapshots.partition_point(first_snapshot, snapshots.size(), through);
    first_pass = passes.partition_point(first_pass, passes.size(), through);
}

TextMetrics::Units TextLayout::limit() const {
    return width_ <= 0.0f ? 0
                          : static_cast<TextMetrics::Units>(width_ * TextMetrics::kUnitsPerPixel);
}

TextLayout::Snapshot TextLayout::state() const {
    Snapshot s;
    s.at = progress_.at;
    s.line_start = progress_.line_starts.back();
    s.word_start = progress_.word_start;
    s.line_width = progress_.line_width;
    s.word_width = progress_.word_width;
    s.after_blank = progress_.after_blank;
    s.cluster_start = progress_.cluster_start;
    s.cluster_width = progress_.cluster_width;
    s.tail = progress_.tail;
    return s;
}

void TextLayout::set_state(const Snapshot& snapshot) {
    pass_state_known_ = true;
    progress_.line_starts.assign(1, lines_.back());
    progress_.at = snapshot.at;
    progress_.word_start = snapshot.word_start;
    progress_.line_width = snapshot.line_width;
    progress_.word_width = snapshot.word_width;
    progress_.after_blank = snapshot.after_blank;
    progress_.cluster_start = snapshot.cluster_start;
    progress_.cluster_width = snapshot.cluster_width;
    progress_.tail = snapshot.tail;
}

void TextLayout::take_lines() {
    std::vector<std::size_t>& found = progress_.line_starts;
    for (std::size_t i = 1; i < found.size(); ++i) {
        lines_.push_back(found[i]);
    }
    found.erase(found.begin(), found.end() - 1);
}

void TextLayout::start_anew(std::size_t text_size) {
    progress_ = WrapProgress{};
    lines_.clear();
    lines_.push_back(0);
    pass_state_known_ = true;
    snapshots_.clear();
    snapshots_.push_back(state());
    next_snapshot_ = snapshot_bytes_;
    must_reach_ = 0;
    old_.clear();
    text_size_ = text_size;
    done_ = text_size == 0;
}

void TextLayout::reset(std::string_view text, float width, bool wrap) {
    width_ = wrap ? width : kNoWrapWidth;
    start_anew(text.size());
    version_ = 0;
}

void TextLayout::follow(const TextMetrics& metrics, std::string_view text, std::uint64_t version,
                        const std::deque<TextChange>& changes, std::size_t bytes) {
    if (version == version_) {
        return;
    }
    bool in_steps = version_ != 0 && !changes.empty() && changes.front().version <= version_ + 1;
    for (const TextChange& change : changes) {
        if (change.version > version_ && change.whole) {
            in_steps = false;
        }
    }
    if (!in_steps) {
        start_anew(text.size());
    } else {
        for (const TextChange& change : changes) {
            if (change.version > version_) {
                edit(change.at, change.removed, change.inserted);
            }
        }
    }
    version_ = version;
    work(metrics, text, bytes);
}

void TextLayout::edit(std::size_t at, std::size_t removed, std::size_t inserted) {
    const std::size_t old_end = at + removed;
    const std::size_t new_end = at + inserted;
    const auto shift = static_cast<std::int64_t>(inserted) - static_cast<std::int64_t>(removed);
    text_size_ = shifted(text_size_, shift);
    old_.keep_after(old_end, shift, limit());
    if (at < progress_.at + ComplexLineBreaks::kAhead || !pass_state_known_) {
        // The pass went past the edit (or near it: it looks a little ahead
        // of where it is): what it laid out after the edit
        // joins the old layout, in front, its state ending that stretch;
        // the pass goes back to its last snapshot before the edit. Lists
        // are cut and joined by blocks, not copied.
        Old front(block_items_);
        front.starts = lines_.split_off(
            lines_.partition_point([old_end](std::size_t s) { return s <= old_end; }));
        front.snapshots = snapshots_.split_off(
            snapshots_.partition_point([old_end](const Snapshot& s) { return s.at <= old_end; }));
        if (!done_) {
            front.passes.push_back(state());
        }
        front.keep_after(old_end, shift, limit());
        // The old layout the pass had gone into is behind it: left there,
        // its lines would mix with those the pass laid out.
        const std::size_t passed = progress_.at > old_end ? shifted(progress_.at, shift) : new_end;
        old_.drop_through(passed);
        old_.compact();
        // So do old snapshots whose line began before the pass's line: the
        // lines they would take over would mix with the pass's. (Rare: an
        // edit while a long re-wrap is under way.)
        if (!front.passes.empty()) {
            const std::size_t line = front.passes.back().line_start;
            const auto without = [&](Snapshots& list) {
                Snapshots kept(block_items_);
                list.for_each([&](const Snapshot& s) {
                    if (!s.loose && s.line_start >= line) {
                        kept.push_back(s);
                    }
                });
                list = std::move(kept);
            };
            without(old_.snapshots);
            without(old_.passes);
        }
        front.starts.append(std::move(old_.starts));
        front.snapshots.append(std::move(old_.snapshots));
        front.passes.append(std::move(old_.passes));
        old_ = std::move(front);

        // The last snapshot far enough before the edit that is not loose
        // (the first, at 0, never is): the pass looks a little ahead of
        // where it is for breaks in Thai and the like.
        std::size_t restart = snapshots_.partition_point(
            [at](const Snapshot& s) { return s.at + ComplexLineBreaks::kAhead <= at; });
        restart = restart > 0 ? restart - 1 : 0;
        while (restart > 0 && snapshots_[restart].loose) {
            --restart;
        }
        const Snapshot from = snapshots_[restart];
        snapshots_.truncate(restart + 1);
        lines_.truncate(
            lines_.partition_point([line = from.line_start](std::size_t s) { return s <= line; }));
        set_state(from);
        next_snapshot_ = from.at + snapshot_bytes_;
        must_reach_ = new_end;
    } else if (must_reach_ > old_end) {
        must_reach_ = shifted(must_reach_, shift);
    } else {
        must_reach_ = std::max(must_reach_, new_end);
    }
    done_ = false;
}

std::size_t TextLayout::next_stop(std::size_t budget_end) const {
    std::size_t stop = std::min({next_snapshot_, budget_end, text_size_});
    if (old_.first_snapshot < old_.snapshots.size()) {
        stop = std::min(stop, old_.snapshots[old_.first_snapshot].at);
    }
    if (old_.first_pass < old_.passes.size()) {
        stop = std::min(stop, old_.passes[old_.first_pass].at);
    }
    return stop;
}

void TextLayout::after_piece() {
    const Snapshot now = state();
    if (now.at >= next_snapshot_) {
        // Only where no line can later start before this place.
        if (now.after_blank || now.word_start == now.line_start) {
            snapshots_.push_back(now);
            next_snapshot_ = now.at + snapshot_bytes_;
        } else {
            next_snapshot_ = now.at + std::min(snapshot_bytes_, kSnapshotRetryBytes);
        }
    }
    // A line starting where the pass stands is not laid out until the pass
    // reads its first character: old starts go once the pass has its own.
    old_.first_start =
        old_.starts.partition_point(old_.first_start, old_.starts.size(),
                                    [line = now.line_start](std::size_t s) { return s <= line; });
    const auto behind = [at = now.at](const Snapshot& s) { return s.at < at; };
    old_.first_snapshot =
        old_.snapshots.partition_point(old_.first_snapshot, old_.snapshots.size(), behind);
    old_.first_pass = old_.passes.partition_point(old_.first_pass, old_.passes.size(), behind);
}

bool TextLayout::meet_old() {
    const Snapshot now = state();
    if (now.at < must_reach_) {
        return false;
    }
    const TextMetrics::Units width_limit = limit();
    std::optional<Snapshot> met;
    if (old_.first_snapshot < old_.snapshots.size() &&
        old_.snapshots[old_.first_snapshot].same_future(now, width_limit)) {
        met = old_.snapshots[old_.first_snapshot];
    } else if (old_.first_pass < old_.passes.size() &&
               old_.passes[old_.first_pass].same_future(now, width_limit)) {
        met = old_.passes[old_.first_pass];
    }
    if (!met) {
        return false;
    }
    // The rest of this stretch of the old layout holds: take it up to where
    // its pass stopped (or to the end of the text). Where the old line
    // began elsewhere (blanks hanging past the edge in both), its places
    // after `met` on that line are measured from this pass's line start.
    std::optional<Snapshot> end;
    if (old_.first_pass < old_.passes.size()) {
        end = old_.passes[old_.first_pass];
    }
    const std::size_t old_line = met->line_start;
    const auto width_shift =
        static_cast<std::int64_t>(now.line_width) - static_cast<std::int64_t>(met->line_width);
    const auto on_met_line = [&](const Snapshot& s) {
        return s.loose == met->loose && s.line_start == old_line;
    };
    if (end && end->loose && !on_met_line(*end)) {
        return false;  // where that stretch ends, the pass's state is not known
    }
    const auto on_this_line = [&](Snapshot& s) {
        if (on_met_line(s)) {
            s.line_start = now.line_start;
            s.line_width = static_cast<TextMetrics::Units>(static_cast<std::int64_t>(s.line_width) +
                                                           width_shift);
            s.loose = false;
        }
    };
    // The old lines after this one, to the end of the stretch, move over
    // (after a loose one: those from its place on, as it hangs).
    const std::size_t from =
        met->loose
            ? old_.starts.partition_point(old_.first_start, old_.starts.size(),
                                          [at = now.at](std::size_t s) { return s < at; })
            : old_.starts.partition_point(
                  old_.first_start, old_.starts.size(),
                  [line = std::max(now.line_start, old_line)](std::size_t s) { return s <= line; });
    const std::size_t to = end ? old_.starts.partition_point(
                                     from, old_.starts.size(),
                                     [line = end->line_start](std::size_t s) { return s <= line; })
                               : old_.starts.size();
    old_.starts.drop_front(from);
    Offsets rest_starts = old_.starts.split_off(to - from);
    lines_.append(std::move(old_.starts));
    old_.starts = std::move(rest_starts);
    old_.first_start = 0;
    // So do its snapshots past this place.
    const std::size_t first =
        old_.snapshots.partition_point(old_.first_snapshot, old_.snapshots.size(),
                                       [at = now.at](const Snapshot& s) { return s.at <= at; });
    const std::size_t last = end ? old_.snapshots.partition_point(
                                       first, old_.snapshots.size(),
                                       [at = end->at](const Snapshot& s) { return s.at <= at; })
                                 : old_.snapshots.size();
    old_.snapshots.drop_front(first);
    Snapshots rest_snapshots = old_.snapshots.split_off(last - first);
    const std::size_t on_line = old_.snapshots.partition_point(on_met_line);
    old_.snapshots.change(0, on_line, on_this_line);
    snapshots_.append(std::move(old_.snapshots));
    old_.snapshots = std::move(rest_snapshots);
    old_.first_snapshot = 0;
    if (!end) {
        old_.clear();
        // Done, but the pass's state at the end is not known: an edit
        // there restarts it from a snapshot.
        progress_.line_starts.assign(1, lines_.back());
        progress_.at = text_size_;
        pass_state_known_ = false;
        done_ = true;
        return true;
    }
    Snapshot stop = *end;
    on_this_line(stop);
    set_state(stop);
    next_snapshot_ = stop.at + std::min(snapshot_bytes_, kSnapshotRetryBytes);
    ++old_.first_pass;
    after_piece();
    return true;
}

bool TextLayout::work(const TextMetrics& metrics, std::string_view text, std::size_t bytes) {
    if (done_) {
        return false;
    }
    const std::size_t budget_end =
        text.size() - progress_.at > bytes ? progress_.at + bytes : text.size();
    while (!done_ && progress_.at < text.size()) {
        if (meet_old()) {
            continue;
        }
        if (progress_.at >= budget_end) {
            break;
        }
        const std::size_t stop = std::max(next_stop(budget_end), progress_.at + 1);
        continue_wrap(metrics, text, width_, progress_, stop - progress_.at, kAllLines);
        take_lines();
        after_piece();
    }
    if (progress_.at >= text.size()) {
        done_ = true;
        old_.clear();
    }
    return !done_;
}

std::size_t TextLayout::line_count() const {
    return lines_.size() + (old_.starts.size() - old_.first_start);
}

std::size_t TextLayout::line_start(std::size_t line) const {
    return line < lines_.size() ? lines_[line]
                                : old_.starts[old_.first_start + (line - lines_.size())];
}

std::size_t TextLayout::line_of(std::size_t at) const {
    const auto through = [at](std::size_t s) { return s <= at; };
    if (old_.first_start < old_.starts.size() && at >= old_.starts[old_.first_start]) {
        return lines_.size() +
               (old_.starts.partition_point(old_.first_start, old_.starts.size(), through) -
                old_.first_start) -
               1;
    }
    return lines_.partition_point(through) - 1;
}

std::size_t TextLayout::covered() const {
    if (done_) {
        return text_size_;
    }
    if (old_.first_pass < old_.passes.size()) {
        return old_.passes.back().at;
    }
    return old_.first_start < old_.starts.size() || old_.first_snapshot < old_.snapshots.size()
               ? text_size_
               : progress_.at;
}

TextMetrics::Units TextLayout::x_of(const TextMetrics& metrics, std::string_view text,
                                    std::size_t at) const {
    const std::size_t start = line_start(line_of(at));
    std::size_t from = start;
    TextMetrics::Units x = 0;
    // The nearest snapshot in this line before `at`, laid out or old.
    const auto nearest = [&](const Snapshots& list, std::size_t first) {
        const std::size_t found = list.partition_point(
            first, list.size(), [at](const Snapshot& s) { return s.at <= at; });
        if (found > first) {
            const Snapshot s = list[found - 1];
            if (!s.loose && s.line_start == start && s.at > from) {
                from = s.at;
                x = s.line_width;
            }
        }
    };
    nearest(snapshots_, 0);
    nearest(old_.snapshots, old_.first_snapshot);
    const char* const end = text.data() + text.size();
    while (from < at && from < text.size()) {
        TextMetrics::Units advance = 0;
        from += metrics.next(text.data() + from, end, advance);
        x += advance;
    }
    return x;
}

}  // namespace hashgen

namespace hashgen {

std::size_t TextLayout::line_end(std::string_view text, std::size_t line) const {
    std::size_t end = line + 1 < line_count() ? line_start(line + 1) : text.size();
    const std::size_t start = line_start(line);
    if (end > start && end <= text.size() && text[end - 1] == '\n') {
        --end;
        // A CR before it is part of the same line break (one caret step).
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
    }
    return end;
}

TextLayout::Place TextLayout::seek(const TextMetrics& metrics, std::string_view text,
                                   std::size_t line, float x) const {
    const std::size_t start = line_start(line);
    const std::size_t end = line_end(text, line);
    const TextMetrics::Units target = TextMetrics::units(std::max(0.0f, x));
    Place place{start, 0};
    // Snapshots of this line are in order of place and of width.
    const auto nearest = [&](const Snapshots& list, std::size_t first) {
        std::size_t from = list.partition_point(
            first, list.size(), [start](const Snapshot& s) { return s.at < start; });
        const std::size_t to = list.partition_point(
            from, list.size(), [end](const Snapshot& s) { return s.at <= end; });
        while (from != to && list[from].line_start != start) {
            ++from;
        }
        const std::size_t past = list.partition_point(from, to, [&](const Snapshot& s) {
            return !s.loose && s.line_start == start && s.line_width <= target;
        });
        if (past != from) {
            const Snapshot s = list[past - 1];
            if (s.at > place.offset) {
                place = {s.at, s.line_width};
            }
        }
    };
    nearest(snapshots_, 0);
    nearest(old_.snapshots, old_.first_snapshot);
    const char* const stop = text.data() + end;
    while (place.offset < end) {
        TextMetrics::Units advance = 0;
        const std::size_t length = metrics.next(text.data() + place.offset, stop, advance);
        if (place.x + advance > target) {
            break;
        }
        place.x += advance;
        place.offset += length;
    }
    return place;
}

std::size_t TextLayout::hit(const TextMetrics& metrics, std::string_view text, TextBreaks& breaks,
                            std::size_t line, float x) const {
    const std::size_t start = line_start(line);
    std::size_t end = line_end(text, line);
    const bool wrapped = line + 1 < line_count() && end == line_start(line + 1);
    const Place from = seek(metrics, text, line, x);
    const GlyphRun run = shape_run(metrics, text, from.offset, end, TextMetrics::pixels(from.x), x);
    std::size_t at = offset_at(run, x);
    if (wrapped && at == end && end > start) {
        at = breaks.previous_cluster(text, end);
        end = at;
    }
    if (breaks.is_cluster_boundary(text, at)) {
        return at;
    }
    // Inside a cluster: its nearer edge (a word broken inside a cluster,
    // as text_wrap may break it, puts one of them on another line).
    const std::size_t before = breaks.cluster_start(text, at);
    const std::size_t after = breaks.next_cluster(text, before);
    const float left = TextMetrics::pixels(x_of(metrics, text, before));
    const float right = TextMetrics::pixels(x_of(metrics, text, after));
    return x - left <= right - x ? before : after;
}

TextLayout::Caret TextLayout::caret(const TextMetrics& metrics, std::string_view text,
                                    std::size_t at) const {
    Caret place;
    place.line = line_of(at);
    place.x = TextMetrics::pixels(x_of(metrics, text, at));
    return place;
}

}  // namespace hashgen
