/*
 * Turns a shaped line's clusters into selection rectangles and per-character extents, working from
 * cluster edges because a cluster is the smallest unit drawn.
 */
#include "widgets/text_box/shaped_line_spans.hpp"

#include <algorithm>

namespace hashgen {

std::vector<Span> selected_spans(const ShapedBoxLine& line, std::size_t from, std::size_t to) {
    std::vector<Span> spans;
    if (from >= to) {
        return spans;
    }
    for (const ShapedCluster& cluster : line.clusters) {
        // A cluster only partly inside [from, to) counts whole, since its bytes are not drawn
        // apart.
        if (cluster.begin >= to || cluster.end <= from) {
            continue;
        }
        const float left = std::min(cluster.left, cluster.right);
        const float right = std::max(cluster.left, cluster.right);
        // Clusters come left to right, so touching ones (within 0.01 px) merge: [0,2) at 0–10 and
        // [2,3) at 10–16, with from = 1 and to = 3, give one span 0–16.
        if (!spans.empty() && left <= spans.back().right + 0.01f) {
            spans.back().right = std::max(spans.back().right, right);
        } else {
            spans.push_back({left, right});
        }
    }
    return spans;
}

void character_extents(const ShapedBoxLine& line, std::string_view text, std::size_t offset,
                       float x, std::vector<WidgetGlyph>& glyphs) {
    std::vector<std::size_t> starts;
    for (const ShapedCluster& cluster : line.clusters) {
        starts.clear();
        const std::size_t end = std::min(cluster.end, text.size());
        for (std::size_t at = cluster.begin; at < end; ++at) {
            // Bytes not of the form 10xxxxxx begin a UTF-8 character, and the cluster's width is
            // split evenly among those characters.
            if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                starts.push_back(at);
            }
        }
        if (starts.empty()) {
            continue;
        }
        const float width = (cluster.right - cluster.left) / static_cast<float>(starts.size());
        // Left to right on screen: a right-to-left cluster's last character first.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::size_t logical = cluster.right_to_left ? starts.size() - 1 - i : i;
            glyphs.push_back({offset + starts[logical],
                              x + cluster.left + width * static_cast<float>(i), width});
        }
    }
}

}  // namespace hashgen
