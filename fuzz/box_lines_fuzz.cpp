// A text box's lines of any bytes shaped in paragraphs of either direction,
// as the box asks for them: every byte of a line is in exactly one of its
// clusters, the clusters run left to right, every click lands on a cluster
// boundary, and a boundary's caret clicked again gives a boundary drawn at
// the same place. Input: one byte (bit 0: the direction asked first; bits
// 1-7: how many times the text is repeated, so that short inputs reach the
// bound on the bytes shaped per line), then the text. The shaper lives
// across inputs: lines are kept, found again and dropped as in a session.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_faces.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The line's cluster boundaries in logical order, after checking that its
// clusters run left to right and cover its `size` bytes once each.
std::vector<std::size_t> checked_boundaries(const hashgen::ShapedBoxLine& line, std::size_t size) {
    float x = 0.0f;
    for (const hashgen::ShapedCluster& cluster : line.clusters) {
        check(cluster.left >= x - 1e-3f && cluster.right >= cluster.left);
        x = cluster.right;
    }
    check(x <= line.width + 1e-3f);
    std::vector<hashgen::ShapedCluster> clusters = line.clusters;
    std::sort(clusters.begin(), clusters.end(),
              [](const auto& a, const auto& b) { return a.begin < b.begin; });
    std::vector<std::size_t> boundaries{0};
    for (const hashgen::ShapedCluster& cluster : clusters) {
        check(cluster.begin == boundaries.back() && cluster.end > cluster.begin);
        boundaries.push_back(cluster.end);
    }
    check(boundaries.back() == size);
    return boundaries;
}

void check_carets(const hashgen::BoxLineShaping& shaping, const hashgen::ShapedBoxLine& line,
                  const std::vector<std::size_t>& boundaries) {
    const auto on_boundary = [&](std::size_t offset) {
        return std::binary_search(boundaries.begin(), boundaries.end(), offset);
    };
    for (const std::size_t offset : boundaries) {
        const hashgen::ShapedCaret caret = shaping.caret(line, offset);
        check(caret.strong >= 0.0f && caret.strong <= line.width + 1e-3f);
        check(caret.weak >= 0.0f && caret.weak <= line.width + 1e-3f);
        const std::size_t back = shaping.offset_at(line, caret.strong);
        check(on_boundary(back));
        const hashgen::ShapedCaret again = shaping.caret(line, back);
        check(again.strong == caret.strong || again.weak == caret.strong);
    }
    const float stride = std::max(3.5f, line.width / 256.0f);
    for (float x = -4.0f; x < line.width + 4.0f; x += stride) {
        check(on_boundary(shaping.offset_at(line, x)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool right_to_left_first = (data[0] & 1) != 0;
    const std::size_t times = 1 + (data[0] >> 1);
    const std::string_view piece(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) {
        text += piece;
    }

    // Made once: the faces are read and checked as they are first asked
    // for, which under the sanitizers would cost most of each run. Destroyed
    // at exit, before the leak check: fontconfig keeps its pointers as
    // offsets, which the leak check cannot follow.
    static hashgen::FontFaces font_faces;
    static hashgen::AtlasFaces atlas_faces(font_faces, 16.0f);
    static hashgen::BoxLineShaping shaping(atlas_faces);

    for (const bool right_to_left : {right_to_left_first, !right_to_left_first}) {
        const hashgen::ShapedBoxLine& line = shaping.shape(text, right_to_left);
        check(line.right_to_left == right_to_left);
        check(line.glyphs.size() <= hashgen::BoxLineShaping::kMaxShapedBytes + 1);
        check_carets(shaping, line, checked_boundaries(line, text.size()));
        // Asked again: the line kept.
        check(&shaping.shape(text, right_to_left) == &line);
    }
    return 0;
}
