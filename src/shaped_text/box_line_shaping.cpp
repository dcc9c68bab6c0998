/*
 * Shapes text-box lines and keeps them in a most-recent-first list. shape() looks up text and
 * direction in by_text_ and moves a hit to the front. A miss shapes at most kMaxShapedBytes,
 * stores a Kept holding the text, carets and drawn line, indexes it in both maps, then trims the
 * oldest. caret() and offset_at() find a Kept through by_line_ by the address of the line given
 * out.
 */
#include "shaped_text/box_line_shaping.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "shaping/shaped_paragraph.hpp"

namespace hashgen {

namespace {

// The bytes of `line` shaped: all of it, or up to the start of the
// character at the cap.
std::size_t shaped_length(std::string_view line) {
    if (line.size() <= BoxLineShaping::kMaxShapedBytes) {
        return line.size();
    }
    std::size_t cut = BoxLineShaping::kMaxShapedBytes;
    // Steps back over at most three continuation bytes (10xxxxxx) to a character's first byte:
    // with a four-byte character starting at 4094, bytes 4096 and 4095 are continuations, so the
    // cut is 4094.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back) {
        --cut;
    }
    return cut;
}

ShapedLine shape_line(std::string_view text, TextDirection direction, AtlasFaces& faces) {
    // Returns before chain(), so an empty line opens no faces.
    if (text.empty()) {
        ShapedLine line;  // no faces needed
        line.direction = direction;
        return line;
    }
    const ShapedParagraph paragraph(text, faces.chain(), direction);
    // The piece is shaped as one whole line of a paragraph in the box's direction.
    return paragraph.shape_line(0, text.size());
}

}  // namespace

// Kept holds its own copy of the text, which the by_text_ key views, so the key lives exactly as
// long as the entry.
struct BoxLineShaping::Kept {
    Kept(std::string_view source, bool right_to_left, AtlasFaces& faces, const ShapedLine& shaped,
         std::size_t shaped_bytes)
        : text(source), direction(right_to_left), carets(shaped), bytes(shaped_bytes) {
        faces.place(shaped, line.glyphs);
        line.width = shaped.width;
        line.right_to_left = right_to_left;
        std::vector<ShapedCluster>& clusters = line.clusters;
        // The extra slot is for the cluster of unshaped bytes.
        clusters.reserve(carets.clusters().size() + 1);
        for (const VisualCluster& cluster : carets.clusters()) {
            clusters.push_back(
                {cluster.begin, cluster.end, cluster.left, cluster.right, cluster.right_to_left});
        }
        // A 5000-byte left-to-right line shaped to 4096 bytes gets a zero-width cluster [4096,
        // 5000) at x = width at the end; a right-to-left line gets it first, at x 0.
        if (bytes < text.size()) {
            // The bytes past the cap, at the line's logical end.
            const float x = right_to_left ? 0.0f : shaped.width;
            const ShapedCluster rest{bytes, text.size(), x, x, right_to_left};
            clusters.insert(right_to_left ? clusters.begin() : clusters.end(), rest);
        }
    }

    std::string text;
    bool direction;  // right to left
    LineCarets carets;
    std::size_t bytes;  // shaped
    ShapedBoxLine line;
};

std::size_t BoxLineShaping::KeyHash::operator()(const Key& key) const {
    // The direction flips only the lowest bit of the hash; operator== still tells the two keys
    // apart.
    return std::hash<std::string_view>{}(key.text) ^ static_cast<std::size_t>(key.right_to_left);
}

BoxLineShaping::BoxLineShaping(AtlasFaces& faces) : faces_(faces) {}

BoxLineShaping::~BoxLineShaping() = default;

const ShapedBoxLine& BoxLineShaping::shape(std::string_view line, bool right_to_left) {
    if (const auto found = by_text_.find(Key{line, right_to_left}); found != by_text_.end()) {
        // splice moves the node without copying it, so the iterators in by_text_ and the pointers
        // in by_line_ stay valid.
        kept_.splice(kept_.begin(), kept_, found->second);
        return found->second->line;
    }
    const std::size_t bytes = shaped_length(line);
    const TextDirection direction =
        right_to_left ? TextDirection::RightToLeft : TextDirection::LeftToRight;
    // Only the first bytes are shaped, but Kept copies the whole line so the rest cluster can
    // reach text.size().
    const Kept& made = kept_.emplace_front(
        line, right_to_left, faces_, shape_line(line.substr(0, bytes), direction, faces_), bytes);
    // The key views the kept copy, not the caller's line, which need not outlive this call.
    by_text_.emplace(Key{made.text, right_to_left}, kept_.begin());
    by_line_.emplace(&made.line, &made);
    text_bytes_ += made.text.size();
    shaped_bytes_ += made.bytes;
    // Trimming comes after the insert, and the loop stops at one entry, so the new line always
    // stays.
    drop_least_recent();
    return made.line;
}

void BoxLineShaping::drop_least_recent() {
    // The line just shaped stays, whatever its size.
    while (kept_.size() > 1 && (kept_.size() > kMaxKept || text_bytes_ > kMaxKeptTextBytes ||
                                shaped_bytes_ > kMaxKeptShapedBytes)) {
        // The map entries are erased before pop_back because the by_text_ key views last.text.
        const Kept& last = kept_.back();
        text_bytes_ -= last.text.size();
        shaped_bytes_ -= last.bytes;
        by_line_.erase(&last.line);
        by_text_.erase(Key{last.text, last.direction});
        kept_.pop_back();
    }
}

const BoxLineShaping::Kept* BoxLineShaping::kept_for(const ShapedBoxLine& line) const {
    const auto found = by_line_.find(&line);
    return found == by_line_.end() ? nullptr : found->second;
}

// A line that is not kept gives a default caret.
ShapedCaret BoxLineShaping::caret(const ShapedBoxLine& line, std::size_t offset) const {
    const Kept* kept = kept_for(line);
    if (kept == nullptr) {
        return {};
    }
    const CaretPlaces places = kept->carets.places(offset);
    return {places.strong, places.weak};
}

std::size_t BoxLineShaping::offset_at(const ShapedBoxLine& line, float x) const {
    const Kept* kept = kept_for(line);
    return kept == nullptr ? 0 : kept->carets.offset_at(x);
}

}  // namespace hashgen
