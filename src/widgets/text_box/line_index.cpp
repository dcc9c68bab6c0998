#include "widgets/text_box/line_index.hpp"

#include <algorithm>
#include <cstring>

namespace hashgen {

namespace {

void append_feeds(std::string_view text, std::size_t base, std::vector<std::size_t>& out) {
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

void LineIndex::rebuild(std::string_view text) {
    starts_.assign(1, 0);
    append_feeds(text, 0, starts_);
}

void LineIndex::edit(std::size_t at, std::string_view removed, std::string_view inserted) {
    // Lines starting within (at, at + removed] went with the removed bytes.
    const auto first = std::upper_bound(starts_.begin(), starts_.end(), at);
    const auto last = std::upper_bound(first, starts_.end(), at + removed.size());
    std::vector<std::size_t> added;
    append_feeds(inserted, at, added);
    const auto index = first - starts_.begin();
    if (static_cast<std::size_t>(last - first) == added.size()) {
        std::copy(added.begin(), added.end(), first);  // typing within a line: no move
    } else {
        const auto kept = starts_.erase(first, last);
        starts_.insert(kept, added.begin(), added.end());
    }
    const auto after = starts_.begin() + index + static_cast<std::ptrdiff_t>(added.size());
    if (inserted.size() >= removed.size()) {
        const std::size_t grow = inserted.size() - removed.size();
        for (auto line = after; line != starts_.end(); ++line) {
            *line += grow;
        }
    } else {
        const std::size_t shrink = removed.size() - inserted.size();
        for (auto line = after; line != starts_.end(); ++line) {
            *line -= shrink;
        }
    }
}

std::size_t LineIndex::line_of(std::size_t at) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) -
                                    starts_.begin()) -
           1;
}

}  // namespace hashgen
