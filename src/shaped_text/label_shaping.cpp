#include "shaped_text/label_shaping.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "shaping/shaped_paragraph.hpp"

namespace hashgen {

LabelShaping::LabelShaping(FontFaces& faces, float pixel_height)
    : faces_(faces), pixel_height_(pixel_height) {}

LabelShaping::~LabelShaping() = default;

std::unique_ptr<ShapingFace> LabelShaping::face_of(FaceId id) {
    std::unique_ptr<ShapingFace> face = ShapingFace::from_bytes(
        faces_.bytes(id), static_cast<unsigned int>(faces_.index_in_file(id)), pixel_height_);
    if (face != nullptr) {
        ids_[face.get()] = id;
    }
    return face;
}

FaceChain& LabelShaping::chain() {
    if (chain_ == nullptr) {
        // The built-in fonts read as they are for the program's own texts.
        std::unique_ptr<ShapingFace> first = face_of(kDejaVuSansFace);
        if (first == nullptr) {
            std::abort();  // the program's own font is part of it
        }
        // An emoji from a colour face, everything else from an outline one
        // (a colour one when no outline face has it).
        chain_ = std::make_unique<FaceChain>(std::move(first), [this](char32_t c) {
            const bool emoji =
                u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
            std::optional<FaceId> found =
                emoji ? faces_.colour_face_for(c) : faces_.system_face_for(c);
            if (!found) {
                found = emoji ? faces_.system_face_for(c) : faces_.colour_face_for(c);
            }
            return found ? face_of(*found) : nullptr;
        });
        chain_->add(face_of(kNotoSymbols2Face));
    }
    return *chain_;
}

ShapedLabel LabelShaping::shape_now(std::string_view text) {
    ShapedLabel shaped;
    FaceChain& faces = chain();
    // The toolkit starts a new line of a label at each line feed.
    for (std::size_t start = 0;;) {
        const std::size_t feed = std::min(text.find('\n', start), text.size());
        const ShapedParagraph paragraph(text.substr(start, feed - start), faces);
        const ShapedLine line = paragraph.shape_line(0, feed - start);
        std::vector<PlacedGlyph>& glyphs = shaped.lines.emplace_back();
        for (const PlacedRun& placed : line.runs) {
            const auto id = ids_.find(placed.run.face);
            const FaceId face = id == ids_.end() ? kDejaVuSansFace : id->second;
            float pen = placed.x;
            for (const ShapedGlyph& glyph : placed.run.glyphs) {
                glyphs.push_back({face, glyph.glyph, pen + glyph.x_offset, glyph.y_offset});
                pen += glyph.advance;
            }
        }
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
