/*
 * Keeps the sorted byte offsets where lines start, with the first always 0. They are built by
 * scanning for line feeds and patched per edit by replacing only the starts the edit touched and
 * shifting those after it.
 */
#include "widgets/text_box/line_index.hpp"

#include <cstdint>
#include <cstring>

namespace hashgen {

namespace {

// Appends, for each line feed, the offset just after it plus `base`, so starts found in an
// inserted piece land where that piece sits in the whole text.
void append_feeds(std::string_view text, std::size_t base, Offsets& out) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (feed == nullptr) {
            break;
        }
        at = static_cast<const char*>(feed) + 1;
        out.push_back(base + static_cast<std::size_t>(at - text.data()));
    }
}

}  // namespace

LineIndex::LineIndex(std::size_t block_lines) : block_lines_(block_lines), starts_(block_lines) {
    starts_.push_back(0);
}

LineIndex::LineIndex(std::string_view text, std::size_t block_lines) : LineIndex(block_lines) {
    rebuild(text);
}

void LineIndex::rebuild(std::string_view text) {
    starts_.clear();
    starts_.push_back(0);
    append_feeds(text, 0, starts_);
}

void LineIndex::edit(std::size_t at, std::string_view removed, std::string_view inserted) {
    // Lines starting within (at, at + removed] went with the removed bytes.
    const std::size_t first = starts_.partition_point([at](std::size_t s) { return s <= at; });
    const std::size_t last = starts_.partition_point(
        first, starts_.size(), [end = at + removed.size()](std::size_t s) { return s <= end; });
    const auto grow =
        static_cast<std::int64_t>(inserted.size()) - static_cast<std::int64_t>(removed.size());
    if (last == first && inserted.find('\n') == std::string_view::npos) {
        starts_.shift_from(first, grow);  // typing within a line: nothing cut
        return;
    }
    // Example: "ab\ncd" (starts {0, 3}), replacing "b\nc" at 1 with "X": first = 1, last = 2, grow
    // = -2; the tail is empty, truncation leaves {0}, and "aXd" has no feeds to add.
    Offsets after = starts_.split_off(last);
    after.shift(grow);
    starts_.truncate(first);
    Offsets added(block_lines_);
    append_feeds(inserted, at, added);
    starts_.append(std::move(added));
    starts_.append(std::move(after));
}

std::size_t LineIndex::line_of(std::size_t at) const {
    // The first start is 0 and never past `at`, so the count is at least 1 and the subtraction
    // cannot wrap.
    return starts_.partition_point([at](std::size_t s) { return s <= at; }) - 1;
}

std::vector<std::size_t> LineIndex::starts() const {
    std::vector<std::size_t> all;
    all.reserve(starts_.size());
    starts_.for_each([&](std::size_t s) { all.push_back(s); });
    return all;
}

}  // namespace hashgen
