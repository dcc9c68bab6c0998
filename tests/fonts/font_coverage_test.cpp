// The built-in fonts must draw every symbol the texts use.

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include "fonts/app_fonts.hpp"

namespace hashgen {
namespace {

// Parameterised by display scale, so each value from the instantiation below builds and checks its
// own atlas.
class FontCoverage : public ::testing::TestWithParam<float> {};

TEST_P(FontCoverage, BothFontsHaveEverySymbolAtTheRequestedSize) {
    const float scale = GetParam();
    const BuiltFonts built = build_app_fonts(scale);
    const ImFontAtlas& atlas = *built.atlas;
    const AppFonts& fonts = built.app_fonts;
    // The atlas must already be rasterised to RGBA32 pixels, so the glyph lookups below see built
    // glyphs.
    ASSERT_NE(atlas.TexPixelsRGBA32, nullptr);

    ASSERT_NE(fonts.body, nullptr);
    ASSERT_NE(fonts.heading, nullptr);
    EXPECT_EQ(atlas.Fonts[0], fonts.body) << "the body font must be the default";
    // Each size is its base size times the scale: at scale 2 the body font is twice kBodyFontSize.
    EXPECT_FLOAT_EQ(fonts.body->FontSize, kBodyFontSize * scale);
    EXPECT_FLOAT_EQ(fonts.heading->FontSize, kHeadingFontSize * scale);
    EXPECT_GT(fonts.heading->FontSize, fonts.body->FontSize);

    for (const ImFont* font : {fonts.body, fonts.heading}) {
        for (const char32_t code_point : kSymbolCodePoints) {
            // FindGlyphNoFallback returns null rather than the fallback glyph, so a missing symbol
            // fails instead of passing as the empty box.
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(code_point));
            ASSERT_NE(glyph, nullptr)
                << "no glyph for U+" << std::hex << static_cast<unsigned>(code_point);
            // A zero-width glyph exists but would draw nothing.
            EXPECT_GT(glyph->X1 - glyph->X0, 0.0f)
                << "empty glyph U+" << std::hex << static_cast<unsigned>(code_point);
        }
        // Samples Latin-1 from ASCII punctuation and a letter up to 0xE9 and 0xFF, the top of the
        // range.
        for (ImWchar latin1 : {ImWchar{'#'}, ImWchar{'a'}, ImWchar{0xE9}, ImWchar{0xFF}}) {
            EXPECT_NE(font->FindGlyphNoFallback(latin1), nullptr) << latin1;
        }
        // A character no font has is drawn as an empty box: the replacement
        // character stands for invalid bytes only.
        EXPECT_EQ(font->FallbackChar, static_cast<ImWchar>(kNoGlyphMark));
    }
}

// Runs every check at scale 1 and again at scale 2.
INSTANTIATE_TEST_SUITE_P(DisplayScales, FontCoverage, ::testing::Values(1.0f, 2.0f));

}  // namespace
}  // namespace hashgen
