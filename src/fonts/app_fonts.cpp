#include "fonts/app_fonts.hpp"

#include <imgui.h>

#include "fonts/borrowed_font.hpp"
#include "fonts/embedded_file.hpp"

extern "C" {
extern const unsigned char hashgen_dejavu_sans_ttf[];
extern const unsigned char hashgen_dejavu_sans_ttf_end[];
extern const unsigned char hashgen_noto_symbols2_ttf[];
extern const unsigned char hashgen_noto_symbols2_ttf_end[];
}

namespace hashgen {

namespace {

// Latin-1, the symbols DejaVu Sans has, the empty box and the replacement
// character.
constexpr ImWchar kDejaVuRanges[] = {
    0x0020, 0x00FF, 0x2022, 0x2022, 0x25AF, 0x25AF, 0x26A0, 0x26A0,
    0x2713, 0x2713, 0x2717, 0x2717, 0xFFFD, 0xFFFD, 0,
};
// The stopwatch, missing from DejaVu.
constexpr ImWchar kSymbols2Ranges[] = {0x23F1, 0x23F1, 0};

ImFont* add_font(ImFontAtlas& atlas, float size_pixels) {
    const auto [dejavu, symbols2] = embedded_font_files();

    // The bytes live in the program image: borrowed, not copied.
    ImFontConfig base;
    base.SizePixels = size_pixels;
    base.GlyphRanges = kDejaVuRanges;
    ImFont* font = add_borrowed_font(atlas, dejavu, base);

    ImFontConfig merged;
    merged.SizePixels = size_pixels;
    merged.GlyphRanges = kSymbols2Ranges;
    merged.MergeMode = true;
    add_borrowed_font(atlas, symbols2, merged);
    font->FallbackChar = static_cast<ImWchar>(kNoGlyphMark);
    return font;
}

}  // namespace

std::array<std::span<const unsigned char>, 2> embedded_font_files() {
    return {embedded_bytes(hashgen_dejavu_sans_ttf, hashgen_dejavu_sans_ttf_end),
            embedded_bytes(hashgen_noto_symbols2_ttf, hashgen_noto_symbols2_ttf_end)};
}

void FontAtlasDeleter::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

BuiltFonts build_app_fonts(float scale) {
    BuiltFonts built{FontAtlasPtr(IM_NEW(ImFontAtlas)), {}};
    ImFontAtlas& atlas = *built.atlas;
    built.app_fonts.body = add_font(atlas, kBodyFontSize * scale);  // first added = default
    built.app_fonts.heading = add_font(atlas, kHeadingFontSize * scale);
    // Rasterise, and convert to the RGBA pixels the OpenGL 3 renderer uploads.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    return built;
}

}  // namespace hashgen
