#include "widgets/text_box/text_layout.hpp"

#include <algorithm>
#include <limits>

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
    if (line_start != other.line_start || line_width != other.line_width) {
        return false;
    }
    // After blanks the word is not known yet: the next character starts it.
    return after_blank || (word_start == other.word_start && word_width == other.word_width);
}

void TextLayout::Old::keep_after(std::size_t end, std::int64_t shift) {
    // In place: these lists hold up to a line start every few dozen bytes
    // of a large text, and an edit comes with every keystroke.
    std::size_t kept = 0;
    for (std::size_t i = first_start; i < starts.size(); ++i) {
        if (starts[i] > end) {
            starts[kept++] = shifted(starts[i], shift);
        }
    }
    starts.resize(kept);
    // A snapshot is kept only when its whole line lies past the edit.
    const auto keep = [&](std::vector<Snapshot>& list, std::size_t first) {
        std::size_t count = 0;
        for (std::size_t i = first; i < list.size(); ++i) {
            if (list[i].line_start > end) {
                Snapshot& moved = list[count++];
                moved = list[i];
                moved.at = shifted(moved.at, shift);
                moved.line_start = shifted(moved.line_start, shift);
                moved.word_start = shifted(moved.word_start, shift);
            }
        }
        list.resize(count);
    };
    keep(snapshots, first_snapshot);
    keep(passes, first_pass);
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::Old::clear_keeping_memory() {
    starts.clear();
    snapshots.clear();
    passes.clear();
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::retire_old() {
    old_.clear_keeping_memory();
    spare_.clear_keeping_memory();
    // The larger lists stay spare for the next edit.
    if (old_.starts.capacity() > spare_.starts.capacity()) {
        std::swap(old_, spare_);
    }
}

void TextLayout::Old::compact() {
    starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(first_start));
    snapshots.erase(snapshots.begin(),
                    snapshots.begin() + static_cast<std::ptrdiff_t>(first_snapshot));
    passes.erase(passes.begin(), passes.begin() + static_cast<std::ptrdiff_t>(first_pass));
    first_start = first_snapshot = first_pass = 0;
}

void TextLayout::Old::drop_through(std::size_t at) {
    while (first_start < starts.size() && starts[first_start] <= at) {
        ++first_start;
    }
    while (first_snapshot < snapshots.size() && snapshots[first_snapshot].at <= at) {
        ++first_snapshot;
    }
    while (first_pass < passes.size() && passes[first_pass].at <= at) {
        ++first_pass;
    }
}

TextLayout::Snapshot TextLayout::state() const {
    Snapshot s;
    s.at = progress_.at;
    s.line_start = progress_.line_starts.back();
    s.word_start = progress_.word_start;
    s.line_width = progress_.line_width;
    s.word_width = progress_.word_width;
    s.after_blank = progress_.after_blank;
    return s;
}

void TextLayout::set_state(const Snapshot& snapshot) {
    pass_state_known_ = true;
    progress_.at = snapshot.at;
    progress_.word_start = snapshot.word_start;
    progress_.line_width = snapshot.line_width;
    progress_.word_width = snapshot.word_width;
    progress_.after_blank = snapshot.after_blank;
}

void TextLayout::start_anew(std::size_t text_size) {
    progress_ = WrapProgress{};
    pass_state_known_ = true;
    snapshots_.assign(1, state());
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
    old_.keep_after(old_end, shift);
    if (at < progress_.at || !pass_state_known_) {
        // The pass went past the edit: what it laid out after the edit
        // joins the old layout, in front, its state ending that stretch;
        // the pass goes back to its last snapshot before the edit.
        // Built in spare lists kept from edit to edit: no new memory.
        Old& front = spare_;
        front.clear_keeping_memory();
        const std::vector<std::size_t>& laid = progress_.line_starts;
        front.starts.assign(std::upper_bound(laid.begin(), laid.end(), old_end), laid.end());
        // Snapshots are in order of place, so of line start too.
        front.snapshots.assign(
            std::partition_point(snapshots_.begin(), snapshots_.end(),
                                 [&](const Snapshot& s) { return s.line_start <= old_end; }),
            snapshots_.end());
        if (!done_) {
            front.passes.push_back(state());
        }
        front.keep_after(old_end, shift);
        // The old layout the pass had gone into is behind it: left there,
        // its lines would mix with those the pass laid out.
        const std::size_t passed = progress_.at > old_end ? shifted(progress_.at, shift) : new_end;
        old_.drop_through(passed);
        // So do old snapshots whose line began before the pass's line: the
        // lines they would take over would mix with the pass's.
        if (!front.passes.empty()) {
            const std::size_t line = front.passes.back().line_start;
            const auto before_line = [line](const Snapshot& s) { return s.line_start < line; };
            old_.compact();
            std::erase_if(old_.snapshots, before_line);
            std::erase_if(old_.passes, before_line);
        }
        const auto rest = [](const auto& list, std::size_t first) {
            return list.cbegin() + static_cast<std::ptrdiff_t>(first);
        };
        front.starts.insert(front.starts.end(), rest(old_.starts, old_.first_start),
                            old_.starts.cend());
        front.snapshots.insert(front.snapshots.end(), rest(old_.snapshots, old_.first_snapshot),
                               old_.snapshots.cend());
        front.passes.insert(front.passes.end(), rest(old_.passes, old_.first_pass),
                            old_.passes.cend());
        std::swap(old_, spare_);

        const auto restart =
            std::upper_bound(snapshots_.begin(), snapshots_.end(), at,
                             [](std::size_t offset, const Snapshot& s) { return offset < s.at; }) -
            1;
        const Snapshot from = *restart;
        snapshots_.erase(restart + 1, snapshots_.end());
        std::vector<std::size_t>& starts = progress_.line_starts;
        starts.erase(std::upper_bound(starts.begin(), starts.end(), from.line_start), starts.end());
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
    while (old_.first_start < old_.starts.size() &&
           old_.starts[old_.first_start] <= now.line_start) {
        ++old_.first_start;
    }
    while (old_.first_snapshot < old_.snapshots.size() &&
           old_.snapshots[old_.first_snapshot].at < now.at) {
        ++old_.first_snapshot;
    }
    while (old_.first_pass < old_.passes.size() && old_.passes[old_.first_pass].at < now.at) {
        ++old_.first_pass;
    }
}

bool TextLayout::meet_old() {
    const Snapshot now = state();
    if (now.at < must_reach_) {
        return false;
    }
    const TextMetrics::Units limit =
        width_ <= 0.0f ? 0 : static_cast<TextMetrics::Units>(width_ * TextMetrics::kUnitsPerPixel);
    const Snapshot* met = nullptr;
    if (old_.first_snapshot < old_.snapshots.size() &&
        old_.snapshots[old_.first_snapshot].same_future(now, limit)) {
        met = &old_.snapshots[old_.first_snapshot];
    } else if (old_.first_pass < old_.passes.size() &&
               old_.passes[old_.first_pass].same_future(now, limit)) {
        met = &old_.passes[old_.first_pass];
    }
    if (met == nullptr) {
        return false;
    }
    // The rest of this stretch of the old layout holds: take it up to where
    // its pass stopped (or to the end of the text). Where the old line
    // began elsewhere (blanks hanging past the edge in both), its places
    // after `met` on that line are measured from this pass's line start.
    const Snapshot* end =
        old_.first_pass < old_.passes.size() ? &old_.passes[old_.first_pass] : nullptr;
    const std::size_t old_line = met->line_start;
    const auto width_shift =
        static_cast<std::int64_t>(now.line_width) - static_cast<std::int64_t>(met->line_width);
    const auto on_this_line = [&](Snapshot s) {
        if (s.line_start == old_line) {
            s.line_start = now.line_start;
            s.line_width = static_cast<TextMetrics::Units>(static_cast<std::int64_t>(s.line_width) +
                                                           width_shift);
        }
        return s;
    };
    std::vector<std::size_t>& starts = progress_.line_starts;
    const auto first = old_.starts.cbegin() + static_cast<std::ptrdiff_t>(old_.first_start);
    const auto from =
        std::upper_bound(first, old_.starts.cend(), std::max(now.line_start, old_line));
    const auto to = end == nullptr ? old_.starts.cend()
                                   : std::upper_bound(from, old_.starts.cend(), end->line_start);
    starts.insert(starts.end(), from, to);
    for (std::size_t i = old_.first_snapshot; i < old_.snapshots.size(); ++i) {
        const Snapshot& snapshot = old_.snapshots[i];
        if (end != nullptr && snapshot.at > end->at) {
            break;
        }
        if (snapshot.at > now.at) {
            snapshots_.push_back(on_this_line(snapshot));
        }
    }
    if (end == nullptr) {
        retire_old();
        // Done, but the pass's state at the end is not known: an edit
        // there restarts it from a snapshot.
        progress_.at = text_size_;
        pass_state_known_ = false;
        done_ = true;
        return true;
    }
    const Snapshot stop = on_this_line(*end);
    set_state(stop);
    next_snapshot_ = stop.at + std::min(snapshot_bytes_, kSnapshotRetryBytes);
    ++old_.first_pass;
    // The stretch is taken, its last snapshot (where its pass stopped) too.
    while (old_.first_snapshot < old_.snapshots.size() &&
           old_.snapshots[old_.first_snapshot].at <= stop.at) {
        ++old_.first_snapshot;
    }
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
        after_piece();
    }
    if (progress_.at >= text.size()) {
        done_ = true;
        retire_old();
    }
    return !done_;
}

std::size_t TextLayout::line_count() const {
    return progress_.line_starts.size() + (old_.starts.size() - old_.first_start);
}

std::size_t TextLayout::line_start(std::size_t line) const {
    const std::vector<std::size_t>& starts = progress_.line_starts;
    return line < starts.size() ? starts[line]
                                : old_.starts[old_.first_start + (line - starts.size())];
}

std::size_t TextLayout::line_of(std::size_t at) const {
    const std::vector<std::size_t>& starts = progress_.line_starts;
    if (old_.first_start < old_.starts.size() && at >= old_.starts[old_.first_start]) {
        const auto first = old_.starts.begin() + static_cast<std::ptrdiff_t>(old_.first_start);
        return starts.size() +
               static_cast<std::size_t>(std::upper_bound(first, old_.starts.end(), at) - first) - 1;
    }
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) -
                                    starts.begin()) -
           1;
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
    const auto nearest = [&](const std::vector<Snapshot>& list, std::size_t first) {
        const auto found =
            std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), at,
                             [](std::size_t offset, const Snapshot& s) { return offset < s.at; });
        if (found != list.begin() + static_cast<std::ptrdiff_t>(first)) {
            const Snapshot& s = *(found - 1);
            if (s.line_start == start && s.at > from) {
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
    const auto nearest = [&](const std::vector<Snapshot>& list, std::size_t first) {
        auto from =
            std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), start,
                             [](const Snapshot& s, std::size_t offset) { return s.at < offset; });
        const auto to =
            std::upper_bound(from, list.end(), end,
                             [](std::size_t offset, const Snapshot& s) { return offset < s.at; });
        while (from != to && from->line_start != start) {
            ++from;
        }
        const auto past = std::partition_point(from, to, [&](const Snapshot& s) {
            return s.line_start == start && s.line_width <= target;
        });
        if (past != from && (past - 1)->at > place.offset) {
            place = {(past - 1)->at, (past - 1)->line_width};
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
