#pragma once

// Glyphs taken into the font atlas by face and glyph index, for text that
// was shaped: a shaped glyph (a ligature, a joining form, a consonant cluster)
// has no character of its own to look it up by. Each is rasterised once, when
// first drawn, and given a rectangle of the atlas of its own; the pixels are
// kept, so that every rebuild of the atlas only copies them back. Outlines
// are rasterised as the atlas's own glyphs are; a colour face's glyphs
// (emoji: bitmaps of one large size) are loaded in colour through FreeType,
// made only when the first one is drawn, and scaled to the text's size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fonts/font_faces.hpp"
#include "widgets/glyph_painter.hpp"

struct ImFont;
struct ImFontAtlas;

namespace hashgen {

class GlyphsByIndex final : public GlyphPainter {
  public:
    // Glyphs the size of `font`'s, in its atlas, from `faces`; all three
    // outlive this.
    GlyphsByIndex(ImFontAtlas& atlas, const ImFont& font, FontFaces& faces);
    ~GlyphsByIndex() override;
    GlyphsByIndex(const GlyphsByIndex&) = delete;
    GlyphsByIndex& operator=(const GlyphsByIndex&) = delete;

    void draw_line(ImDrawList& draw, ImVec2 origin, std::span<const PlacedGlyph> glyphs,
                   ImU32 colour) override;

    // Glyphs drawn but not yet in the atlas.
    std::size_t pending() const { return pending_.size(); }
    std::size_t held() const { return glyphs_.size(); }

    // Between layouts, before the atlas is built: rasterises up to `room` of
    // the pending glyphs and reserves their rectangles. Returns how many.
    std::size_t stage(std::size_t room);
    // After every build of the atlas: puts the glyphs' pixels into it.
    void write_pixels();
    // Drops every glyph held (the atlas's bound was reached); they are noted
    // again when next drawn.
    void forget();

    // At most this many glyphs wait at once; more are noted on a later frame.
    static constexpr std::size_t kMaxPending = 4096;

  private:
    struct Glyph {
        int rect = -1;  // the atlas's custom rectangle; -1 when it draws nothing
        int left = 0;   // of the bitmap, from the pen
        int top = 0;    // of the bitmap, from the baseline (down)
        int width = 0;
        int height = 0;
        bool colour = false;
        std::vector<unsigned char> pixels;  // alpha, or RGBA for a colour glyph
    };
    struct Rasteriser;
    struct ColourRasteriser;

    static std::uint64_t key(std::uint32_t face, std::uint32_t glyph) {
        return (std::uint64_t{face} << 32) | glyph;
    }
    Rasteriser* rasteriser(FaceId face);
    ColourRasteriser* colour_rasteriser(FaceId face);
    Glyph outline_glyph(FaceId face, int index);
    Glyph colour_glyph(FaceId face, int index);

    ImFontAtlas& atlas_;
    const ImFont& font_;
    FontFaces& faces_;
    int base_rects_;  // the atlas's own rectangles come first
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<std::uint64_t> pending_;
    std::unordered_set<std::uint64_t> pending_keys_;
    std::vector<std::unique_ptr<Rasteriser>> rasterisers_;  // by face
    std::vector<std::unique_ptr<ColourRasteriser>> colour_rasterisers_;
    struct FreeType;
    std::unique_ptr<FreeType> freetype_;  // made with the first colour face
};

}  // namespace hashgen
