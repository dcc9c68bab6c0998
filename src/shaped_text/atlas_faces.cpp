#include "shaped_text/atlas_faces.hpp"

#include <unicode/uchar.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace hashgen {

AtlasFaces::AtlasFaces(FontFaces& faces, float pixel_height)
    : faces_(faces), pixel_height_(pixel_height) {}

AtlasFaces::~AtlasFaces() = default;

std::unique_ptr<ShapingFace> AtlasFaces::face_of(FaceId id) {
    // Null when HarfBuzz refuses the bytes: the chain then asks on.
    std::unique_ptr<ShapingFace> face = ShapingFace::from_bytes(
        faces_.bytes(id), static_cast<unsigned int>(faces_.index_in_file(id)), pixel_height_);
    if (face != nullptr) {
        ids_[face.get()] = id;
    }
    return face;
}

FaceChain& AtlasFaces::chain() {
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

void AtlasFaces::place(const ShapedLine& line, std::vector<PlacedGlyph>& glyphs) const {
    for (const PlacedRun& placed : line.runs) {
        const auto id = ids_.find(placed.run.face);
        const FaceId face = id == ids_.end() ? kDejaVuSansFace : id->second;
        float pen = placed.x;
        for (const ShapedGlyph& glyph : placed.run.glyphs) {
            glyphs.push_back({face, glyph.glyph, pen + glyph.x_offset, glyph.y_offset});
            pen += glyph.advance;
        }
    }
}

}  // namespace hashgen
