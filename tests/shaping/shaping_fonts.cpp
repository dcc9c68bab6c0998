/*
 * Finds the test fonts from build-time paths and loads them as faces 16 pixels high, chained in
 * the order given. The line checks go through LineCarets: visual_text reads each visual cluster's
 * bytes back as code points, left to right, and line_faults sorts the same clusters into byte
 * order to test that they tile the line and that each boundary's caret maps back.
 */
#include "shaping_fonts.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "shaping/line_caret.hpp"

namespace hashgen::test {

std::string dejavu_path() {
    return HASHGEN_DEJAVU_SANS_TTF;
}

// For example, noto_path("NotoSansArabic") gives HASHGEN_NOTO_FONTS_DIR followed by
// "/NotoSansArabic-Regular.ttf".
std::string noto_path(std::string_view family) {
    return std::string(HASHGEN_NOTO_FONTS_DIR) + "/" + std::string(family) + "-Regular.ttf";
}

std::unique_ptr<ShapingFace> face_from(const std::string& path) {
    return ShapingFace::from_file(path, 0, kPixelHeight);
}

// The list must not be empty, because front() is read unconditionally.
std::unique_ptr<FaceChain> chain_of(const std::vector<std::string>& paths) {
    auto chain = std::make_unique<FaceChain>(face_from(paths.front()));
    for (std::size_t k = 1; k < paths.size(); ++k) {
        chain->add(face_from(paths[k]));
    }
    return chain;
}

std::u32string visual_text(const ShapedParagraph& paragraph, const ShapedLine& line) {
    std::u32string drawn;
    const std::string_view text = paragraph.text();
    const LineCarets carets(line);
    for (const VisualCluster& cluster : carets.clusters()) {
        for (std::size_t i = cluster.begin; i < cluster.end;) {
            UChar32 c = 0;
            // U8_NEXT_OR_FFFD moves i past one sequence, never beyond cluster.end, and yields
            // U+FFFD for a malformed one, so a cut inside a character still adds a code point.
            U8_NEXT_OR_FFFD(reinterpret_cast<const std::uint8_t*>(text.data()), i, cluster.end, c);
            drawn.push_back(static_cast<char32_t>(c));
        }
    }
    return drawn;
}

std::string line_faults(const ShapedLine& line) {
    std::ostringstream faults;
    const LineCarets carets(line);
    std::vector<VisualCluster> clusters = carets.clusters();
    std::sort(clusters.begin(), clusters.end(),
              [](const VisualCluster& a, const VisualCluster& b) { return a.begin < b.begin; });
    // covered is the end of the bytes accounted for so far. For example, clusters [0,2) and [3,4)
    // on line [0,4) report the second one after byte 2.
    std::size_t covered = line.begin;
    for (const VisualCluster& cluster : clusters) {
        if (cluster.begin != covered || cluster.end <= cluster.begin) {
            faults << "cluster [" << cluster.begin << ", " << cluster.end << ") after byte "
                   << covered << "; ";
        }
        covered = std::max(covered, cluster.end);
    }
    if (covered != line.end) {
        faults << "clusters end at " << covered << ", the line at " << line.end << "; ";
    }
    std::vector<std::size_t> boundaries{line.begin};
    for (const VisualCluster& cluster : clusters) {
        boundaries.push_back(cluster.end);
    }
    for (const std::size_t offset : boundaries) {
        // Each boundary goes to its strong caret and back; placing the result again must give that
        // x as its strong or weak caret.
        const CaretPlaces caret = carets.places(offset);
        const std::size_t back = carets.offset_at(caret.strong);
        if (!std::binary_search(boundaries.begin(), boundaries.end(), back)) {
            faults << "x " << caret.strong << " maps to " << back << ", no boundary; ";
            continue;
        }
        const CaretPlaces again = carets.places(back);
        if (again.strong != caret.strong && again.weak != caret.strong) {
            faults << "offset " << offset << " -> x " << caret.strong << " -> offset " << back
                   << " -> x " << again.strong << "/" << again.weak << "; ";
        }
    }
    return faults.str();
}

}  // namespace hashgen::test
