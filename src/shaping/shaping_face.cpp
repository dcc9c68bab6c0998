/*
 * Turns font bytes or a font file into a HarfBuzz font scaled so that ascent minus descent spans
 * the atlas's pixel height, with positions in 1/64 pixel, and picks for each character which face
 * of an ordered chain draws it. Both factories check their input and hand a blob to from_blob,
 * which owns it from then on and destroys it on every path. FaceChain appends whatever its finder
 * returns, so later lookups find that face without calling the finder again.
 */
#include "shaping/shaping_face.hpp"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <cstdlib>
#include <limits>

namespace hashgen {

namespace {

// Positions in 1/64 pixel: the shaper's integers keep sub-pixel precision.
constexpr int kUnitsPerPixel = 64;

}  // namespace

std::unique_ptr<ShapingFace> ShapingFace::from_bytes(std::span<const unsigned char> bytes,
                                                     unsigned int index, float pixel_height) {
    // The size test keeps the cast to HarfBuzz's unsigned length in range; the negated comparison
    // also turns away a NaN height.
    if (bytes.empty() || bytes.size() > std::numeric_limits<unsigned int>::max() ||
        !(pixel_height > 0.0f)) {
        return nullptr;
    }
    // Read-only mode with no destroy callback wraps the caller's bytes without copying them, which
    // is why they must outlive the face.
    return from_blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()),
                                    HB_MEMORY_MODE_READONLY, nullptr, nullptr),
                     index, pixel_height);
}

std::unique_ptr<ShapingFace> ShapingFace::from_file(const std::filesystem::path& file,
                                                    unsigned int index, float pixel_height) {
    if (!(pixel_height > 0.0f)) {
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    return blob == nullptr ? nullptr : from_blob(blob, index, pixel_height);
}

std::unique_ptr<ShapingFace> ShapingFace::from_blob(hb_blob_t* blob, unsigned int index,
                                                    float pixel_height) {
    // HarfBuzz reads face 0 of a lone font whatever the index: ask first.
    if (index >= hb_face_count(blob)) {
        hb_blob_destroy(blob);
        return nullptr;
    }
    hb_face_t* face = hb_face_create(blob, index);
    // The face holds its own reference to the blob, so dropping ours here leaves the data alive.
    hb_blob_destroy(blob);
    const unsigned int glyphs = hb_face_get_glyph_count(face);
    const unsigned int upem = hb_face_get_upem(face);
    if (glyphs == 0 || upem == 0) {
        hb_face_destroy(face);
        return nullptr;
    }
    const bool colour = hb_ot_color_has_png(face) || hb_ot_color_has_layers(face);
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);

    // The atlas sizes a font by ascent minus descent, not by the em.
    hb_font_extents_t extents{};
    // Scaled to the em, the extents come back in font units.
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    hb_font_get_h_extents(font, &extents);
    const float height_units = static_cast<float>(extents.ascender - extents.descender);
    // For example upem 1000, ascender 900, descender -300 and pixel_height 24 give 24 * 1000 /
    // 1200 = 20 pixels per em, so scale becomes 20 * 64 = 1280.
    const float em_pixels =
        height_units > 0.0f ? pixel_height * static_cast<float>(upem) / height_units : pixel_height;
    const float scale = em_pixels * kUnitsPerPixel;
    // Also rejects NaN; the upper bound keeps the int cast below in range.
    if (!(scale >= 1.0f && scale < 1e6f)) {
        hb_font_destroy(font);
        return nullptr;
    }
    hb_font_set_scale(font, static_cast<int>(scale), static_cast<int>(scale));
    return std::unique_ptr<ShapingFace>(new ShapingFace(font, 1.0f / kUnitsPerPixel, colour));
}

ShapingFace::~ShapingFace() {
    hb_font_destroy(font_);
}

bool ShapingFace::has(char32_t c) const {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing glyph, so a font that maps c to it does not count as having c.
    return hb_font_get_nominal_glyph(font_, c, &glyph) && glyph != 0;
}

FaceChain::FaceChain(std::unique_ptr<ShapingFace> first, Finder find_more)
    : find_more_(std::move(find_more)) {
    if (first == nullptr) {
        std::abort();  // a caller's fault: there would be nothing to draw with
    }
    faces_.push_back(std::move(first));
}

void FaceChain::add(std::unique_ptr<ShapingFace> face) {
    if (face != nullptr) {
        faces_.push_back(std::move(face));
    }
}

const ShapingFace& FaceChain::face_for(char32_t c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION)) {
        // Shown as an emoji: in colour when a colour face has it, even where
        // an outline face has a plain one.
        for (const auto& face : faces_) {
            if (face->colour() && face->has(c)) {
                return *face;
            }
        }
        if (find_more_) {
            // A found face without c is dropped; one with c is kept whether or not it is colour,
            // and when it is null the finder is called again below.
            if (auto found = find_more_(c); found != nullptr && found->has(c)) {
                faces_.push_back(std::move(found));
                return *faces_.back();
            }
        }
    }
    for (const auto& face : faces_) {
        if (face->has(c)) {
            return *face;
        }
    }
    if (find_more_) {
        if (auto found = find_more_(c); found != nullptr && found->has(c)) {
            faces_.push_back(std::move(found));
            return *faces_.back();
        }
    }
    // No face has c, so the first draws its missing glyph.
    return *faces_.front();
}

}  // namespace hashgen
