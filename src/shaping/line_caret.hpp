#pragma once

// Carets and clicks on a shaped line. The caret follows GTK's convention for
// mixed directions: at a boundary between runs of opposite directions it has
// a strong place (where a character of the paragraph's direction typed there
// would appear) and a weak one (where one of the other direction would);
// elsewhere both are the same. Carets sit on cluster boundaries only: a
// cluster (a ligature, a consonant with its vowel signs) is one step.

#include <cstddef>
#include <vector>

#include "shaping/shaped_paragraph.hpp"

namespace hashgen {

// A cluster of a line as drawn: the bytes it covers and its left and right
// edges, in pixels from the line's left edge.
struct VisualCluster {
    std::size_t begin = 0;
    std::size_t end = 0;
    float left = 0.0f;
    float right = 0.0f;
    bool right_to_left = false;
};

struct CaretPlaces {
    float strong = 0.0f;
    float weak = 0.0f;
};

// A line's clusters, found once, for its carets and clicks (each look-up
// a binary search).
class LineCarets {
  public:
    explicit LineCarets(const ShapedLine& line);

    // The line's clusters from left to right. Together they cover the
    // line's bytes, each byte once.
    const std::vector<VisualCluster>& clusters() const { return clusters_; }

    // Where the caret at byte `offset` of the line is drawn. An offset
    // inside a cluster is taken as that cluster's start; offsets outside the
    // line as its nearer end.
    CaretPlaces places(std::size_t offset) const;

    // The cluster boundary nearest `x` (pixels from the line's left edge): a
    // cluster's visual left or right edge, whichever is nearer, as a byte
    // offset.
    std::size_t offset_at(float x) const;

  private:
    std::size_t begin_;
    std::size_t end_;
    bool right_to_left_;
    std::vector<VisualCluster> clusters_;
    std::vector<std::size_t> logical_;  // indices into clusters_, by their bytes
};

}  // namespace hashgen
