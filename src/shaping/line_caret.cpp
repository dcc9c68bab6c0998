#include "shaping/line_caret.hpp"

#include <algorithm>

namespace hashgen {

namespace {

// The offset at a cluster's visual edge.
std::size_t left_offset(const VisualCluster& cluster) {
    return cluster.right_to_left ? cluster.end : cluster.begin;
}
std::size_t right_offset(const VisualCluster& cluster) {
    return cluster.right_to_left ? cluster.begin : cluster.end;
}
// Where a caret before (leading) or after (trailing) the cluster is drawn.
float leading_x(const VisualCluster& cluster) {
    return cluster.right_to_left ? cluster.right : cluster.left;
}
float trailing_x(const VisualCluster& cluster) {
    return cluster.right_to_left ? cluster.left : cluster.right;
}

}  // namespace

std::vector<VisualCluster> visual_clusters(const ShapedLine& line) {
    std::vector<VisualCluster> clusters;
    for (const PlacedRun& placed : line.runs) {
        const ShapedRun& run = placed.run;
        const std::size_t first = clusters.size();
        float x = placed.x;
        for (const ShapedGlyph& glyph : run.glyphs) {
            if (clusters.size() == first || clusters.back().begin != glyph.cluster) {
                clusters.push_back({glyph.cluster, 0, x, x, run.right_to_left()});
            }
            x += glyph.advance;
            clusters.back().right = x;
        }
        // A cluster ends where the next one in logical order begins: to its
        // right in a left-to-right run, to its left in a right-to-left one.
        for (std::size_t k = first; k < clusters.size(); ++k) {
            if (run.right_to_left()) {
                clusters[k].end = k == first ? run.end : clusters[k - 1].begin;
            } else {
                clusters[k].end = k + 1 == clusters.size() ? run.end : clusters[k + 1].begin;
            }
        }
    }
    return clusters;
}

CaretPlaces caret_places(const ShapedLine& line, std::size_t offset) {
    std::vector<VisualCluster> clusters = visual_clusters(line);
    if (clusters.empty()) {
        return {};
    }
    std::sort(clusters.begin(), clusters.end(),
              [](const VisualCluster& a, const VisualCluster& b) { return a.begin < b.begin; });
    offset = std::clamp(offset, line.begin, line.end);

    // The cluster from the offset on (logically after), and the one before.
    const auto after = std::upper_bound(
        clusters.begin(), clusters.end(), offset,
        [](std::size_t at, const VisualCluster& cluster) { return at < cluster.end; });
    if (after == clusters.end()) {
        const float x = trailing_x(clusters.back());
        return {x, x};
    }
    if (after == clusters.begin()) {
        const float x = leading_x(*after);
        return {x, x};
    }
    const VisualCluster& before = *(after - 1);
    const float lead = leading_x(*after);
    const float trail = trailing_x(before);
    const bool paragraph_rtl = line.direction == TextDirection::RightToLeft;
    if (before.right_to_left == paragraph_rtl || after->right_to_left != paragraph_rtl) {
        return {trail, lead};
    }
    return {lead, trail};
}

std::size_t offset_at_x(const ShapedLine& line, float x) {
    const std::vector<VisualCluster> clusters = visual_clusters(line);
    if (clusters.empty()) {
        return line.begin;
    }
    if (x < clusters.front().left) {
        return left_offset(clusters.front());
    }
    for (const VisualCluster& cluster : clusters) {
        if (x < cluster.right) {
            return x < (cluster.left + cluster.right) / 2 ? left_offset(cluster)
                                                          : right_offset(cluster);
        }
    }
    return right_offset(clusters.back());
}

}  // namespace hashgen
