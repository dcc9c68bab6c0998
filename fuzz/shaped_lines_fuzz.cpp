// Shaping a paragraph of any bytes, cutting it into lines anywhere and
// reordering each, then placing carets and clicks: every byte is drawn in
// exactly one cluster of exactly one line, every click lands on a cluster
// boundary, and a boundary's caret clicked again gives a boundary drawn at
// the same place. Input: one byte for the number of cuts (bits 0-2) and the
// paragraph's direction (bits 3-4: 1 left to right, 2 right to left, else
// from its first strong character), two bytes for each cut, then the text.
// Faces: DejaVu Sans, then Noto Sans Arabic.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "shaping/line_caret.hpp"
#include "shaping/shaped_paragraph.hpp"
#include "shaping/shaping_face.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The line's cluster boundaries, in logical order, after checking that its
// clusters cover its bytes once each.
std::vector<std::size_t> checked_boundaries(const hashgen::ShapedLine& line,
                                            const hashgen::LineCarets& carets) {
    std::vector<hashgen::VisualCluster> clusters = carets.clusters();
    float x = 0.0f;
    for (const hashgen::VisualCluster& cluster : clusters) {
        check(cluster.left >= x - 1e-3f && cluster.right >= cluster.left);
        x = cluster.right;
    }
    std::sort(clusters.begin(), clusters.end(),
              [](const auto& a, const auto& b) { return a.begin < b.begin; });
    std::vector<std::size_t> boundaries{line.begin};
    for (const hashgen::VisualCluster& cluster : clusters) {
        check(cluster.begin == boundaries.back() && cluster.end > cluster.begin);
        boundaries.push_back(cluster.end);
    }
    check(boundaries.back() == line.end);
    return boundaries;
}

void check_carets(const hashgen::ShapedLine& line, const hashgen::LineCarets& carets,
                  const std::vector<std::size_t>& boundaries) {
    const auto on_boundary = [&](std::size_t offset) {
        return std::binary_search(boundaries.begin(), boundaries.end(), offset);
    };
    for (const std::size_t offset : boundaries) {
        const hashgen::CaretPlaces caret = carets.places(offset);
        check(caret.strong >= 0.0f && caret.strong <= line.width + 1e-3f);
        const std::size_t back = carets.offset_at(caret.strong);
        check(on_boundary(back));
        const hashgen::CaretPlaces again = carets.places(back);
        check(again.strong == caret.strong || again.weak == caret.strong);
    }
    const float stride = std::max(3.5f, line.width / 256.0f);
    for (float x = -4.0f; x < line.width + 4.0f; x += stride) {
        check(on_boundary(carets.offset_at(x)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t cut_count = std::min<std::size_t>(data[0] % 8, (size - 1) / 2);
    const std::size_t header = 1 + 2 * cut_count;
    const std::string_view text(reinterpret_cast<const char*>(data + header), size - header);
    std::vector<std::size_t> cuts{0, text.size()};
    for (std::size_t k = 0; k < cut_count; ++k) {
        const std::size_t at = static_cast<std::size_t>(data[1 + 2 * k]) << 8 | data[2 + 2 * k];
        cuts.push_back(at % (text.size() + 1));
    }
    std::sort(cuts.begin(), cuts.end());

    // Opened once: HarfBuzz checks a face's tables as it first reads them,
    // which under the sanitizers cost most of each run. Nothing is added
    // later (no finder), so every input sees the same faces.
    static hashgen::FaceChain& faces = *[] {
        auto* chain = new hashgen::FaceChain(
            hashgen::ShapingFace::from_file(HASHGEN_DEJAVU_SANS_TTF, 0, 16.0f));
        chain->add(hashgen::ShapingFace::from_file(HASHGEN_NOTO_ARABIC_TTF, 0, 16.0f));
        return chain;
    }();
    std::optional<hashgen::TextDirection> given;
    const unsigned direction = (data[0] >> 3) & 3u;
    if (direction == 1) {
        given = hashgen::TextDirection::LeftToRight;
    } else if (direction == 2) {
        given = hashgen::TextDirection::RightToLeft;
    }
    const hashgen::ShapedParagraph paragraph(text, faces, given);
    check(!given || paragraph.direction() == *given);

    // The paragraph's runs cover it in logical order.
    std::size_t covered = 0;
    for (const hashgen::ShapedRun& run : paragraph.runs()) {
        check(run.begin == covered && run.end > run.begin);
        covered = run.end;
    }
    check(covered == text.size());

    std::size_t line_start = 0;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const hashgen::ShapedLine line = paragraph.shape_line(cuts[k], cuts[k + 1]);
        check(line.begin == line_start && line.end >= line.begin);
        line_start = line.end;
        const hashgen::LineCarets carets(line);
        check_carets(line, carets, checked_boundaries(line, carets));
    }
    check(line_start == text.size());
    return 0;
}
