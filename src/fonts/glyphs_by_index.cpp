#include "fonts/glyphs_by_index.hpp"

#include <imgui.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstring>

namespace hashgen {

namespace {

// Transparent pixels around each glyph in the atlas. A glyph is drawn between
// pixels (where the shaper put it) and the renderer filters the texture
// linearly: the quad covers the glyph and one pixel around it, so that its
// edge, filtered, reads only this glyph's own clear pixels, never its
// neighbour's in the atlas.
constexpr int kBorder = 2;
constexpr int kDrawnBorder = 1;

// Larger than any glyph of a label's size; a face that claims more is not
// drawn from (its outlines would take the atlas).
constexpr int kMaxGlyphSide = 512;

}  // namespace

struct GlyphsByIndex::Rasteriser {
    bool usable = false;
    float scale = 0.0f;
    stbtt_fontinfo info{};
};

GlyphsByIndex::GlyphsByIndex(ImFontAtlas& atlas, const ImFont& font, FontFaces& faces)
    : atlas_(atlas), font_(font), faces_(faces), base_rects_(atlas.CustomRects.Size) {}

GlyphsByIndex::~GlyphsByIndex() = default;

GlyphsByIndex::Rasteriser* GlyphsByIndex::rasteriser(FaceId face) {
    if (face >= faces_.count()) {
        return nullptr;
    }
    if (rasterisers_.size() <= face) {
        rasterisers_.resize(face + 1);
    }
    if (rasterisers_[face] == nullptr) {
        auto made = std::make_unique<Rasteriser>();
        const std::span<const unsigned char> bytes = faces_.bytes(face);
        const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), faces_.index_in_file(face));
        made->usable = offset >= 0 && stbtt_InitFont(&made->info, bytes.data(), offset) != 0;
        if (made->usable) {
            // The size the atlas gives the characters of every face it merges.
            made->scale = stbtt_ScaleForPixelHeight(&made->info, font_.FontSize);
        }
        rasterisers_[face] = std::move(made);
    }
    return rasterisers_[face]->usable ? rasterisers_[face].get() : nullptr;
}

void GlyphsByIndex::draw_line(ImDrawList& draw, ImVec2 origin, std::span<const PlacedGlyph> glyphs,
                              ImU32 colour) {
    // The baseline where the atlas puts its own glyphs' (ImFont::RenderText).
    const float baseline = origin.y + std::round(font_.Ascent);
    for (const PlacedGlyph& placed : glyphs) {
        const std::uint64_t wanted = key(placed.face, placed.glyph);
        const auto found = glyphs_.find(wanted);
        if (found == glyphs_.end()) {
            if (pending_.size() < kMaxPending && pending_keys_.insert(wanted).second) {
                pending_.push_back(wanted);
            }
            continue;
        }
        const Glyph& glyph = found->second;
        const ImFontAtlasCustomRect* rect =
            glyph.rect >= 0 ? atlas_.GetCustomRectByIndex(glyph.rect) : nullptr;
        if (rect == nullptr || !rect->IsPacked()) {
            continue;
        }
        const int inset = kBorder - kDrawnBorder;
        const ImVec2 texel = atlas_.TexUvScale;
        const ImVec2 uv_min(static_cast<float>(rect->X + inset) * texel.x,
                            static_cast<float>(rect->Y + inset) * texel.y);
        const ImVec2 uv_max(static_cast<float>(rect->X + rect->Width - inset) * texel.x,
                            static_cast<float>(rect->Y + rect->Height - inset) * texel.y);
        // Across, the pen stays where the shaper put it (joined letters meet
        // exactly); down, whole pixels keep the strokes sharp.
        const ImVec2 min(
            origin.x + placed.x + static_cast<float>(glyph.left - kDrawnBorder),
            baseline - std::round(placed.y) + static_cast<float>(glyph.top - kDrawnBorder));
        const ImVec2 max(min.x + static_cast<float>(glyph.width + 2 * kDrawnBorder),
                         min.y + static_cast<float>(glyph.height + 2 * kDrawnBorder));
        draw.AddImage(atlas_.TexID, min, max, uv_min, uv_max, colour);
    }
}

std::size_t GlyphsByIndex::stage(std::size_t room) {
    std::size_t staged = 0;
    std::size_t taken = 0;
    for (; taken < pending_.size() && staged < room; ++taken) {
        const std::uint64_t wanted = pending_[taken];
        pending_keys_.erase(wanted);
        const auto face = static_cast<FaceId>(wanted >> 32);
        const auto index = static_cast<int>(wanted & 0xFFFFFFFFu);
        Glyph glyph;
        if (Rasteriser* r = rasteriser(face); r != nullptr && index < r->info.numGlyphs) {
            int x0 = 0;
            int y0 = 0;
            int x1 = 0;
            int y1 = 0;
            stbtt_GetGlyphBitmapBox(&r->info, index, r->scale, r->scale, &x0, &y0, &x1, &y1);
            const int width = x1 - x0;
            const int height = y1 - y0;
            if (width > 0 && height > 0 && width <= kMaxGlyphSide && height <= kMaxGlyphSide) {
                glyph.left = x0;
                glyph.top = y0;
                glyph.width = width;
                glyph.height = height;
                glyph.alpha.assign(
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
                stbtt_MakeGlyphBitmap(&r->info, glyph.alpha.data(), width, height, width, r->scale,
                                      r->scale, index);
                glyph.rect = atlas_.AddCustomRectRegular(width + 2 * kBorder, height + 2 * kBorder);
            }
        }
        // Kept also when it draws nothing (a space, a face that cannot be
        // read): it is not looked at again.
        glyphs_.insert_or_assign(wanted, std::move(glyph));
        ++staged;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    return staged;
}

void GlyphsByIndex::write_pixels() {
    unsigned char* pixels = atlas_.TexPixelsAlpha8;
    if (pixels == nullptr) {
        return;
    }
    for (const auto& [wanted, glyph] : glyphs_) {
        const ImFontAtlasCustomRect* rect =
            glyph.rect >= 0 ? atlas_.GetCustomRectByIndex(glyph.rect) : nullptr;
        if (rect == nullptr || !rect->IsPacked()) {
            continue;
        }
        for (int row = 0; row < rect->Height; ++row) {
            unsigned char* out =
                pixels + static_cast<std::ptrdiff_t>(rect->Y + row) * atlas_.TexWidth + rect->X;
            std::memset(out, 0, rect->Width);
            const int from = row - kBorder;
            if (from >= 0 && from < glyph.height) {
                std::memcpy(out + kBorder,
                            glyph.alpha.data() + static_cast<std::ptrdiff_t>(from) * glyph.width,
                            static_cast<std::size_t>(glyph.width));
            }
        }
    }
}

void GlyphsByIndex::forget() {
    glyphs_.clear();
    atlas_.CustomRects.resize(base_rects_);
}

}  // namespace hashgen
