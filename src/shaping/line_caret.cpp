#include "shaping/line_caret.hpp"

#include <algorithm>
#include <numeric>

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

LineCarets::LineCarets(const ShapedLine& line)
    : begin_(line.begin),
      end_(line.end),
      right_to_left_(line.direction == TextDirection::RightToLeft) {
    for (const PlacedRun& placed : line.runs) {
        const ShapedRun& run = placed.run;
        const std::size_t first = clusters_.size();
        float x = placed.x;
        for (const ShapedGlyph& glyph : run.glyphs) {
            if (clusters_.size() == first || clusters_.back().begin != glyph.cluster) {
                clusters_.push_back({glyph.cluster, 0, x, x, run.right_to_left()});
            }
            x += glyph.advance;
            clusters_.back().right = std::max(clusters_.back().left, x);
        }
        // A cluster ends where the next one in logical order begins: to its
        // right in a left-to-right run, to its left in a right-to-left one.
        for (std::size_t k = first; k < clusters_.size(); ++k) {
            if (run.right_to_left()) {
                clusters_[k].end = k == first ? run.end : clusters_[k - 1].begin;
            } else {
                clusters_[k].end = k + 1 == clusters_.size() ? run.end : clusters_[k + 1].begin;
            }
        }
    }
    logical_.resize(clusters_.size());
    std::iota(logical_.begin(), logical_.end(), std::size_t{0});
    std::sort(logical_.begin(), logical_.end(), [this](std::size_t a, std::size_t b) {
        return clusters_[a].begin < clusters_[b].begin;
    });
}

CaretPlaces LineCarets::places(std::size_t offset) const {
    if (clusters_.empty()) {
        return {};
    }
    offset = std::clamp(offset, begin_, end_);

    // The cluster from the offset on (logically after), and the one before.
    const auto after = std::upper_bound(
        logical_.begin(), logical_.end(), offset,
        [this](std::size_t at, std::size_t index) { return at < clusters_[index].end; });
    if (after == logical_.end()) {
        const float x = trailing_x(clusters_[logical_.back()]);
        return {x, x};
    }
    if (after == logical_.begin()) {
        const float x = leading_x(clusters_[*after]);
        return {x, x};
    }
    const VisualCluster& next = clusters_[*after];
    const VisualCluster& before = clusters_[*(after - 1)];
    const float lead = leading_x(next);
    const float trail = trailing_x(before);
    // Strong: where text of the paragraph's direction typed here would go.
    if (before.right_to_left == right_to_left_ || next.right_to_left != right_to_left_) {
        return {trail, lead};
    }
    return {lead, trail};
}

std::size_t LineCarets::offset_at(float x) const {
    if (clusters_.empty()) {
        return begin_;
    }
    if (x < clusters_.front().left) {
        return left_offset(clusters_.front());
    }
    // Right edges never decrease from left to right.
    const auto under =
        std::upper_bound(clusters_.begin(), clusters_.end(), x,
                         [](float at, const VisualCluster& cluster) { return at < cluster.right; });
    if (under == clusters_.end()) {
        return right_offset(clusters_.back());
    }
    return x < (under->left + under->right) / 2 ? left_offset(*under) : right_offset(*under);
}

}  // namespace hashgen
