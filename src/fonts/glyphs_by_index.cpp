#include "fonts/glyphs_by_index.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <stb/stb_truetype.h>

#include <algorithm>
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

// A colour bitmap scaled down by averaging the source pixels each target
// pixel covers. FreeType gives premultiplied BGRA; the atlas holds straight
// RGBA, as the renderer blends it.
std::vector<unsigned char> scaled_rgba(const FT_Bitmap& bitmap, int width, int height) {
    std::vector<unsigned char> out(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height) * 4);
    const auto source_width = static_cast<int>(bitmap.width);
    const auto source_height = static_cast<int>(bitmap.rows);
    for (int y = 0; y < height; ++y) {
        const int y0 = y * source_height / height;
        const int y1 = std::max(y0 + 1, (y + 1) * source_height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * source_width / width;
            const int x1 = std::max(x0 + 1, (x + 1) * source_width / width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* row =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (int sx = x0; sx < x1; ++sx) {
                    for (int k = 0; k < 4; ++k) {
                        sum[k] += row[sx * 4 + k];
                    }
                }
            }
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            const unsigned alpha = sum[3] / count;
            unsigned char* pixel =
                out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x)) *
                                 4;
            if (alpha > 0) {
                // BGRA, premultiplied, to RGBA.
                pixel[0] =
                    static_cast<unsigned char>(std::min(255u, sum[2] * 255u / (alpha * count)));
                pixel[1] =
                    static_cast<unsigned char>(std::min(255u, sum[1] * 255u / (alpha * count)));
                pixel[2] =
                    static_cast<unsigned char>(std::min(255u, sum[0] * 255u / (alpha * count)));
                pixel[3] = static_cast<unsigned char>(alpha);
            }
        }
    }
    return out;
}

}  // namespace

struct GlyphsByIndex::Rasteriser {
    bool usable = false;
    float scale = 0.0f;
    stbtt_fontinfo info{};
};

struct GlyphsByIndex::FreeType {
    FT_Library library = nullptr;
    ~FreeType() {
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

struct GlyphsByIndex::ColourRasteriser {
    FT_Face face = nullptr;
    float scale = 0.0f;  // from the strike's pixels to the text's
    ~ColourRasteriser() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

GlyphsByIndex::GlyphsByIndex(ImFontAtlas& atlas, const ImFont& font, FontFaces& faces)
    : atlas_(atlas), font_(font), faces_(faces), base_rects_(atlas.CustomRects.Size) {}

GlyphsByIndex::~GlyphsByIndex() {
    colour_rasterisers_.clear();  // its faces before the library
}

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

GlyphsByIndex::ColourRasteriser* GlyphsByIndex::colour_rasteriser(FaceId face) {
    if (face >= faces_.count()) {
        return nullptr;
    }
    if (colour_rasterisers_.size() <= face) {
        colour_rasterisers_.resize(face + 1);
    }
    if (colour_rasterisers_[face] != nullptr) {
        return colour_rasterisers_[face]->face != nullptr ? colour_rasterisers_[face].get()
                                                          : nullptr;
    }
    auto made = std::make_unique<ColourRasteriser>();
    if (freetype_ == nullptr) {
        freetype_ = std::make_unique<FreeType>();
        if (FT_Init_FreeType(&freetype_->library) != 0) {
            freetype_->library = nullptr;
        }
    }
    const std::span<const unsigned char> bytes = faces_.bytes(face);
    if (freetype_->library != nullptr &&
        FT_New_Memory_Face(freetype_->library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                           faces_.index_in_file(face), &made->face) == 0) {
        FT_Face ft = made->face;
        // The largest strike (emoji fonts have one): scaled down, it keeps
        // the most detail.
        int strike = -1;
        for (int i = 0; i < ft->num_fixed_sizes; ++i) {
            if (strike < 0 || ft->available_sizes[i].y_ppem > ft->available_sizes[strike].y_ppem) {
                strike = i;
            }
        }
        if (strike >= 0 && FT_Select_Size(ft, strike) == 0) {
            // The atlas sizes a face by ascent minus descent: the strike's,
            // in pixels (a face of bitmaps only has no scalable metrics).
            const FT_Size_Metrics& metrics = ft->size->metrics;
            const float strike_height =
                static_cast<float>(metrics.ascender - metrics.descender) / 64.0f;
            made->scale = strike_height > 0.0f ? font_.FontSize / strike_height : 0.0f;
        }
        if (!(made->scale > 0.0f)) {
            FT_Done_Face(ft);
            made->face = nullptr;
        }
    } else {
        made->face = nullptr;
    }
    colour_rasterisers_[face] = std::move(made);
    return colour_rasterisers_[face]->face != nullptr ? colour_rasterisers_[face].get() : nullptr;
}

GlyphsByIndex::Glyph GlyphsByIndex::outline_glyph(FaceId face, int index) {
    Glyph glyph;
    Rasteriser* r = rasteriser(face);
    if (r == nullptr || index >= r->info.numGlyphs) {
        return glyph;
    }
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&r->info, index, r->scale, r->scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0;
    const int height = y1 - y0;
    if (width <= 0 || height <= 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) {
        return glyph;
    }
    glyph.left = x0;
    glyph.top = y0;
    glyph.width = width;
    glyph.height = height;
    glyph.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    stbtt_MakeGlyphBitmap(&r->info, glyph.pixels.data(), width, height, width, r->scale, r->scale,
                          index);
    return glyph;
}

GlyphsByIndex::Glyph GlyphsByIndex::colour_glyph(FaceId face, int index) {
    Glyph glyph;
    ColourRasteriser* r = colour_rasteriser(face);
    if (r == nullptr || index >= r->face->num_glyphs ||
        FT_Load_Glyph(r->face, static_cast<FT_UInt>(index), FT_LOAD_COLOR) != 0) {
        return glyph;
    }
    const FT_GlyphSlot slot = r->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0) {
        return glyph;
    }
    const int width =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.width) * r->scale)));
    const int height =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.rows) * r->scale)));
    if (width > kMaxGlyphSide || height > kMaxGlyphSide) {
        return glyph;
    }
    glyph.colour = true;
    glyph.left = static_cast<int>(std::lround(static_cast<float>(slot->bitmap_left) * r->scale));
    glyph.top = -static_cast<int>(std::lround(static_cast<float>(slot->bitmap_top) * r->scale));
    glyph.width = width;
    glyph.height = height;
    glyph.pixels = scaled_rgba(bitmap, width, height);
    return glyph;
}

void GlyphsByIndex::draw_line(ImDrawList& draw, ImVec2 origin, std::span<const PlacedGlyph> glyphs,
                              ImU32 colour) {
    // The baseline where the atlas puts its own glyphs' (ImFont::RenderText).
    const float baseline = origin.y + std::round(font_.Ascent);
    // A colour glyph keeps its own colours; only the text's opacity applies.
    const ImU32 opaque = colour | IM_COL32(255, 255, 255, 0);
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
        draw.AddImage(atlas_.TexID, min, max, uv_min, uv_max, glyph.colour ? opaque : colour);
    }
}

std::size_t GlyphsByIndex::stage(std::size_t room) {
    std::size_t staged = 0;
    std::size_t taken = 0;
    for (; taken < pending_.size() && staged < room; ++taken) {
        const std::uint64_t wanted = pending_[taken];
        pending_keys_.erase(wanted);
        const auto face = static_cast<FaceId>(wanted >> 32);
        const auto index = static_cast<int>(wanted & 0x7FFFFFFFu);
        Glyph glyph = faces_.colour(face) ? colour_glyph(face, index) : outline_glyph(face, index);
        if (!glyph.pixels.empty()) {
            glyph.rect =
                atlas_.AddCustomRectRegular(glyph.width + 2 * kBorder, glyph.height + 2 * kBorder);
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
    unsigned char* alpha = atlas_.TexPixelsAlpha8;
    if (alpha == nullptr) {
        return;
    }
    const auto pixel_at = [&](const ImFontAtlasCustomRect& rect, int row) {
        return static_cast<std::ptrdiff_t>(rect.Y + row) * atlas_.TexWidth + rect.X;
    };
    bool any_colour = false;
    for (const auto& [wanted, glyph] : glyphs_) {
        const ImFontAtlasCustomRect* rect =
            glyph.rect >= 0 ? atlas_.GetCustomRectByIndex(glyph.rect) : nullptr;
        if (rect == nullptr || !rect->IsPacked()) {
            continue;
        }
        any_colour = any_colour || glyph.colour;
        for (int row = 0; row < rect->Height; ++row) {
            unsigned char* out = alpha + pixel_at(*rect, row);
            std::memset(out, 0, rect->Width);
            const int from = row - kBorder;
            if (!glyph.colour && from >= 0 && from < glyph.height) {
                std::memcpy(out + kBorder,
                            glyph.pixels.data() + static_cast<std::ptrdiff_t>(from) * glyph.width,
                            static_cast<std::size_t>(glyph.width));
            }
        }
    }
    if (!any_colour) {
        return;
    }
    // Colour needs the RGBA pixels the renderer uploads: made now from the
    // alpha ones, then the colour glyphs written over their clear rectangles.
    unsigned char* rgba = nullptr;
    int width = 0;
    int height = 0;
    atlas_.GetTexDataAsRGBA32(&rgba, &width, &height);
    for (const auto& [wanted, glyph] : glyphs_) {
        const ImFontAtlasCustomRect* rect =
            glyph.colour && glyph.rect >= 0 ? atlas_.GetCustomRectByIndex(glyph.rect) : nullptr;
        if (rect == nullptr || !rect->IsPacked()) {
            continue;
        }
        for (int row = 0; row < glyph.height; ++row) {
            std::memcpy(rgba + (pixel_at(*rect, row + kBorder) + kBorder) * 4,
                        glyph.pixels.data() + static_cast<std::ptrdiff_t>(row) * glyph.width * 4,
                        static_cast<std::size_t>(glyph.width) * 4);
        }
    }
}

void GlyphsByIndex::forget() {
    glyphs_.clear();
    atlas_.CustomRects.resize(base_rects_);
}

}  // namespace hashgen
