/*
 * Shapes labels and keeps the results by text. shape() returns a kept label or shapes one with
 * shape_now; at kMaxKept entries the whole map is cleared first, which ends every reference handed
 * out earlier. shape_now shapes each line as its own paragraph and reports the widest line's
 * width.
 */
#include "shaped_text/label_shaping.hpp"

#include <algorithm>

#include "shaping/shaped_paragraph.hpp"

namespace hashgen {

LabelShaping::LabelShaping(AtlasFaces& faces) : faces_(faces) {}

LabelShaping::~LabelShaping() = default;

ShapedLabel LabelShaping::shape_now(std::string_view text) {
    ShapedLabel shaped;
    FaceChain& faces = faces_.chain();
    // The toolkit starts a new line of a label at each line feed.
    for (std::size_t start = 0;;) {
        // With "a\nb" the lines are "a" and "b"; a trailing feed adds an empty last line.
        const std::size_t feed = std::min(text.find('\n', start), text.size());
        const ShapedParagraph paragraph(text.substr(start, feed - start), faces);
        const ShapedLine line = paragraph.shape_line(0, feed - start);
        faces_.place(line, shaped.lines.emplace_back());
        shaped.width = std::max(shaped.width, line.width);
        if (feed == text.size()) {
            break;
        }
        start = feed + 1;
    }
    return shaped;
}

const ShapedLabel& LabelShaping::shape(std::string_view text) {
    if (const auto kept = kept_.find(std::string(text)); kept != kept_.end()) {
        return kept->second;
    }
    if (kept_.size() >= kMaxKept) {
        kept_.clear();
    }
    return kept_.emplace(std::string(text), shape_now(text)).first->second;
}

}  // namespace hashgen
