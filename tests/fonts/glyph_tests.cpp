// Every character in sight is drawn with a real glyph: the glyphs beyond
// Latin-1 come into the font atlas when a frame first shows them, from the
// built-in fonts or the system's (by glyph index where the text is shaped); a character no font has
// is an empty box, and invalid bytes are the replacement character.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "atlas_quads.hpp"
#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"
#include "support/headless_ui.hpp"
#include "widgets/shaped_label.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;

std::vector<char32_t> code_points(std::string_view utf8) {
    std::vector<char32_t> decoded;
    for (const char* at = utf8.data(); at < utf8.data() + utf8.size();) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, utf8.data() + utf8.size());
        decoded.push_back(c);
    }
    return decoded;
}

std::string hex(char32_t c) {
    char text[16];
    ImFormatString(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Whether the last frame's draw data has a quad textured with this glyph:
// glyphs sit at distinct places in the atlas.
bool frame_draws(const ImFontGlyph& glyph) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; data != nullptr && list < data->CmdListsCount; ++list) {
        for (const ImDrawVert& vertex : data->CmdLists[list]->VtxBuffer) {
            if (vertex.uv.x == glyph.U0 && vertex.uv.y == glyph.V0) {
                return true;
            }
        }
    }
    return false;
}

// Checks that each character of `text` has its own glyph in the body font
// and that the last frame drew it. A text that needs shaping (right to left,
// an emoji) is drawn by glyph index instead: its glyphs come into the atlas
// by index, and the frame draws them.
void expect_drawn_with_own_glyphs(HeadlessUi& ui, std::string_view text, const std::string& where,
                                  int own_rects = 0) {
    const ImFont& font = *ui.fonts().body;
    if (needs_shaping(text)) {
        EXPECT_GT(ui.glyph_loader().glyphs_by_index().held(), 0u) << where;
        EXPECT_GT(test_support::quads_from_rectangles(*font.ContainerAtlas, own_rects), 0)
            << where << ": drawn by glyph index";
        return;
    }
    for (const char32_t c : code_points(text)) {
        if (c <= U' ') {
            continue;  // a space or line feed has nothing to draw
        }
        const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << where << ": no glyph for " << hex(c);
        EXPECT_TRUE(frame_draws(*glyph)) << where << ": " << hex(c) << " not drawn";
    }
}

struct ScriptCase {
    const char* name;
    std::string text;
};

const std::vector<ScriptCase> kScripts = {
    {"Cyrillic", "Привет, Ёжик"},
    {"Greek", "αβγ ελληνικά Ω"},
    {"PunctuationAndCurrency", "– € “x” … ₴ ₹"},
    {"ArrowsAndMaths", "→ ⇒ ∑ ∞ ≠ √"},
    {"Hebrew", "עברית"},
    {"Cjk", "世界 日本語 한국어"},  // from the system's CJK font
    {"Emoji", "\U0001F600"},
};

void PrintTo(const ScriptCase& script, std::ostream* out) {
    *out << script.name;
}

class GlyphsOfScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(GlyphsOfScripts, AreDrawnWhereverTheTextIsShown) {
    const ScriptCase& script = GetParam();
    {
        HeadlessUi ui;  // the input box, not focused
        const int own_rects = ui.fonts().body->ContainerAtlas->CustomRects.Size;
        ui.state.input_text = script.text;
        ui.frames(3);
        expect_drawn_with_own_glyphs(ui, script.text, "input box", own_rects);
    }
    {
        HeadlessUi ui;  // typed into the input box, focused
        const int own_rects = ui.fonts().body->ContainerAtlas->CustomRects.Size;
        ASSERT_TRUE(ui.type_into("input", script.text));
        ui.frames(2);
        ASSERT_EQ(ui.state.input_text, script.text);
        expect_drawn_with_own_glyphs(ui, script.text, "input box being edited", own_rects);
    }
    {
        HeadlessUi ui;  // the one-line box
        const int own_rects = ui.fonts().body->ContainerAtlas->CustomRects.Size;
        ui.state.expected_hash = script.text;
        ui.frames(3);
        expect_drawn_with_own_glyphs(ui, script.text, "expected box", own_rects);
    }
    if (const std::string label = "Selected: " + script.text + ".txt"; !needs_shaping(label)) {
        // A label, as "Selected: {name}" is drawn. One that needs shaping
        // is drawn by glyph index instead (glyphs_by_index_tests.cpp).
        HeadlessUi ui;
        const int own_rects = ui.fonts().body->ContainerAtlas->CustomRects.Size;
        ui.replace_update([&](Ui& widgets) { widgets.label(label); });
        ui.frames(3);
        expect_drawn_with_own_glyphs(ui, label, "label", own_rects);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GlyphsOfScripts, ::testing::ValuesIn(kScripts),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Glyphs, NoFontsCharacterIsAnEmptyBoxAndInvalidBytesAreTheReplacementCharacter) {
    HeadlessUi ui;
    const ImFont& font = *ui.fonts().body;
    const ImFontGlyph* box = font.FindGlyphNoFallback(static_cast<ImWchar>(kNoGlyphMark));
    const ImFontGlyph* replacement = font.FindGlyphNoFallback(ImWchar{0xFFFD});
    ASSERT_NE(box, nullptr);
    ASSERT_NE(replacement, nullptr);

    std::string label = "none: \U000F0000";  // a private-use character no font has
    ui.replace_update([&](Ui& widgets) { widgets.label(label); });
    ui.frames(3);
    EXPECT_EQ(font.FindGlyph(static_cast<ImWchar>(0xF0000)), box);
    EXPECT_TRUE(frame_draws(*box));
    EXPECT_FALSE(frame_draws(*replacement));

    label = "invalid: \xFF\xC3";
    ui.frames(3);
    EXPECT_TRUE(frame_draws(*replacement));
    EXPECT_FALSE(frame_draws(*box));
}

TEST(Glyphs, StartUpRasterisesOnlyLatin1AndTheSymbols) {
    const BuiltFonts built = build_app_fonts(1.0f);
    for (const ImFont* font : {built.app_fonts.body, built.app_fonts.heading}) {
        // Latin-1's printable characters, the symbols, and the toolkit's tab.
        EXPECT_LE(font->Glyphs.Size,
                  0xFF - 0x20 + 1 + static_cast<int>(kSymbolCodePoints.size()) + 1);
        EXPECT_EQ(font->FindGlyphNoFallback(ImWchar{0x416}), nullptr);  // Ж comes when shown
    }
}

// A text with far more distinct characters than the atlas may hold: whatever
// part of it is in sight is drawn, and the atlas stays within its bound.
TEST(Glyphs, AtlasStaysBoundedWhileThousandsOfCharactersPassThroughSight) {
    HeadlessUi ui;
    const int base_glyphs = ui.fonts().body->Glyphs.Size;
    constexpr char32_t kFirst = 0x4E00;  // CJK ideographs, one font has them all
    constexpr int kPerScreen = 600;
    constexpr int kScreens = 12;  // 7200 distinct characters in all
    std::string label;
    ui.replace_update([&](Ui& widgets) { widgets.label(label); });
    bool emptied = false;
    for (int screen = 0; screen < kScreens; ++screen) {
        label.clear();
        for (int i = 0; i < kPerScreen; ++i) {
            const auto c = static_cast<unsigned int>(kFirst) +
                           static_cast<unsigned int>(screen * kPerScreen + i);
            char utf8[5] = {};
            ImTextCharToUtf8(utf8, c);
            label += utf8;
            if (i % 40 == 39) {
                label += '\n';
            }
        }
        for (int frame = 0; frame < 4; ++frame) {
            ui.frame();
            emptied = emptied || ui.last_glyph_outcome() == GlyphLoader::Outcome::Emptied;
            EXPECT_LE(ui.fonts().body->Glyphs.Size,
                      base_glyphs + static_cast<int>(GlyphLoader::kMaxAddedGlyphs));
        }
        EXPECT_EQ(ui.last_glyph_outcome(), GlyphLoader::Outcome::Unchanged)
            << "still loading glyphs on screen " << screen;
        expect_drawn_with_own_glyphs(ui, label, "screen " + std::to_string(screen));
    }
    EXPECT_TRUE(emptied);
}

// A long text asks only for the glyphs of what is in sight, in the wrapped
// view and in the editor alike.
TEST(Glyphs, LongTextTakesInOnlyTheGlyphsInSight) {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 20000; ++c) {
        char utf8[5] = {};
        ImTextCharToUtf8(utf8, static_cast<unsigned int>(c));
        text += utf8;
        if ((c & 0x3FF) == 0x3FF) {
            text += '\n';  // lines of 1024 characters
        }
    }
    HeadlessUi ui;
    ui.state.input_text = text;
    ui.frames(4);
    const std::size_t in_view = ui.glyph_loader().added();
    EXPECT_GT(in_view, 20u);
    EXPECT_LT(in_view, 400u);

    // The box focused, its caret moved to the end: the frames on the way show
    // other parts of the text too, but never all of it.
    ASSERT_TRUE(ui.type_into("input", "x"));
    ui.frames(4);
    EXPECT_LT(ui.glyph_loader().added(), in_view + 1200u);
    const WidgetRecord& box = ui.must_find_text_box("input");
    EXPECT_EQ(box.text, text + "x");
}

}  // namespace
}  // namespace hashgen
