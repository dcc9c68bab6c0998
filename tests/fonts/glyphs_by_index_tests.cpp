// Labels of outside text are shaped and drawn by glyph index: their glyphs
// come into the atlas by the same path as characters (noted while a frame is
// laid out, taken in after it, the frame laid out again), within the same
// bound; the program's own texts are not shaped at all.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "atlas_quads.hpp"
#include "fonts/glyph_loader.hpp"
#include "support/headless_ui.hpp"
#include "widgets/shaped_label.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;
using test_support::quads_from_rectangles;

TEST(GlyphsByIndex, ShapedLabelIsDrawnWithItsGlyphsInTheFrameThatFirstShowsIt) {
    for (const std::string text : {
             "Selected: \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",  // Hebrew
             "\u0645\u0631\u062D\u0628\u0627",                               // Arabic
             "\u0928\u092E\u0938\u094D\u0924\u0947",                         // Devanagari
         }) {
        HeadlessUi ui;
        const int own_rects = ui.fonts().body->ContainerAtlas->CustomRects.Size;
        ui.replace_update([&](Ui& frame) { frame.label(text); });
        ui.frame();
        const GlyphsByIndex& glyphs = ui.glyph_loader().glyphs_by_index();
        // Noted in the first layout, taken in, drawn by the second.
        EXPECT_EQ(ui.last_layouts(), 2) << text;
        EXPECT_GT(glyphs.held(), 3u) << text;
        EXPECT_EQ(glyphs.pending(), 0u) << text;
        EXPECT_EQ(ui.glyph_loader().added(), glyphs.held()) << "within the atlas's bound";
        EXPECT_GE(quads_from_rectangles(*ui.fonts().body->ContainerAtlas, own_rects), 4) << text;
        EXPECT_NE(ui.find(text, WidgetKind::Label), nullptr) << "recorded with its text";
        ui.frame();
        EXPECT_EQ(ui.last_layouts(), 1) << "nothing new: " << text;
    }
}

// An emoji is drawn in colour from the system's colour font (bitmaps of one
// large size, scaled to the text's): its pixels in the atlas are coloured,
// though an outline font (DejaVu Sans) has a plain glyph for it too.
TEST(GlyphsByIndex, EmojiIsDrawnInColour) {
    HeadlessUi ui;
    const ImFontAtlas& atlas = *ui.fonts().body->ContainerAtlas;
    const int own_rects = atlas.CustomRects.Size;
    ui.replace_update([](Ui& frame) { frame.label("smile \U0001F600"); });
    ui.frame();
    ASSERT_NE(atlas.TexPixelsRGBA32, nullptr);
    int coloured = 0;
    int tallest = 0;
    for (int r = own_rects; r < atlas.CustomRects.Size; ++r) {
        const ImFontAtlasCustomRect& rect = atlas.CustomRects[r];
        for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
            for (int x = rect.X; x < rect.X + rect.Width; ++x) {
                const ImU32 pixel = atlas.TexPixelsRGBA32[y * atlas.TexWidth + x];
                const int red = static_cast<int>(pixel & 0xFF);
                const int green = static_cast<int>((pixel >> 8) & 0xFF);
                const int blue = static_cast<int>((pixel >> 16) & 0xFF);
                const bool opaque = (pixel >> 24) > 128;
                if (opaque && (std::abs(red - green) > 40 || std::abs(green - blue) > 40)) {
                    ++coloured;
                    tallest = std::max(tallest, static_cast<int>(rect.Height));
                }
            }
        }
    }
    EXPECT_GT(coloured, 30);
    // The size of the text, not the font's 109 px strike.
    EXPECT_LE(tallest, static_cast<int>(ui.fonts().body->FontSize) + 8);
    EXPECT_EQ(quads_from_rectangles(atlas, own_rects), 6) << "five letters and the emoji";
}

TEST(GlyphsByIndex, ProgramsOwnTextsAreNotShaped) {
    HeadlessUi ui;
    for (const char* tab : {"Text Hash", "File Hash", "Settings"}) {
        ASSERT_TRUE(ui.click(tab, WidgetKind::Selectable)) << tab;
        ui.frame();
    }
    EXPECT_EQ(ui.glyph_loader().glyphs_by_index().held(), 0u);
}

TEST(GlyphsByIndex, OnlyTextsThatJoinCombineOrRunRightToLeftNeedShaping) {
    struct Case {
        const char* text;
        bool shaped;
    };
    for (const Case& c : {
             Case{"", false}, Case{"Selected: report-2026.txt", false},
             Case{"caf\u00E9 na\u00EFve \u00A9", false},
             Case{"\u2713 MATCH - Hashes are identical!", false},
             Case{"\u2717 \u26A0 \u2022 \u23F1 1.5 s \u2013 \u201Cq\u201D \u20AC \uFFFD", false},
             Case{"\u05E9\u05DC\u05D5\u05DD", true},              // Hebrew
             Case{"\u0645\u0631\u062D\u0628\u0627", true},        // Arabic
             Case{"\u0928\u092E\u0938\u094D\u0924\u0947", true},  // Devanagari
             Case{"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", true},  // Thai, a vowel mark
             Case{"\U000F0000", false},                           // a private-use character
             Case{"\U0001F600", true},                            // an emoji, drawn in colour
             Case{"e\u0301", true},                               // a combining mark
             Case{"a\u200Fb", true},                              // a bidi mark
             Case{"a\u202Eb", true},                              // a bidi override
             Case{"\u041F\u0440\u0438\u0432\u0435\u0442 \u4E16\u754C \u03B1", false},
             Case{"\U0001F468\u200D\U0001F469", true},  // an emoji sequence
             Case{"x\u20D7", true},                     // a mark on a symbol
         }) {
        EXPECT_EQ(needs_shaping(c.text), c.shaped) << c.text;
    }
}

}  // namespace
}  // namespace hashgen
