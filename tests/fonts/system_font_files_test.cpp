// Glyphs from the system's font files as fontconfig lists them, in the shapes
// those files come in: a variable font's named instances, and files that go
// away while the program runs.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"
#include "fonts/system_fonts.hpp"
#include "support/private_font_config.hpp"

namespace hashgen {
namespace {

const std::filesystem::path kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::filesystem::path kVariableFont = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

using test_support::PrivateFontConfig;

// The CJK font once, or under a second name too.
void add_cjk_font(const PrivateFontConfig& config, bool second_copy) {
    config.add(kCjkFont, "first.ttc");
    if (second_copy) {
        config.add(kCjkFont, "second.ttc");
    }
}

bool has_glyph(const BuiltFonts& built, char32_t c) {
    return built.app_fonts.body->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

// CJK ideographs: none in the built-in fonts, all in the CJK font.
std::vector<char32_t> ideographs(char32_t first, std::size_t count) {
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < count; ++i) {
        characters.push_back(first + static_cast<char32_t>(i));
    }
    return characters;
}

// The atlas fills up to its bound from a system font; then that font's file
// goes (a package removed), and a new character empties the atlas, which
// lets go of the font's bytes. The font cannot come back: its characters are
// drawn from the next font that has them, or become the empty box, and the
// characters of other fonts are still taken in.
TEST(SystemFontFiles, FontFileGoneWhenTheAtlasIsEmptiedFallsToTheNextFont) {
    for (const bool second_copy : {false, true}) {
        SCOPED_TRACE(second_copy ? "a second copy of the font remains" : "the only copy is gone");
        const BuiltFonts built = build_app_fonts(1.0f);
        PrivateFontConfig config;
        add_cjk_font(config, second_copy);
        GlyphLoader loader(*built.atlas, *built.app_fonts.body);
        const std::vector<char32_t> fill = ideographs(0x4E00, GlyphLoader::kMaxAddedGlyphs);
        ASSERT_EQ(loader.add(fill), GlyphLoader::Outcome::Added);
        ASSERT_EQ(loader.added(), GlyphLoader::kMaxAddedGlyphs);

        // The file the loader took them from: the one fontconfig prefers.
        SystemFonts same_config;
        const std::optional<FontFace> used = same_config.find(fill.front());
        ASSERT_TRUE(used);
        std::filesystem::remove(used->file);

        const char32_t next = 0x4E00 + GlyphLoader::kMaxAddedGlyphs;
        const std::vector<char32_t> wanted = {next, U'Ж'};
        EXPECT_EQ(loader.add(wanted), GlyphLoader::Outcome::Emptied);
        EXPECT_EQ(has_glyph(built, next), second_copy);
        EXPECT_TRUE(has_glyph(built, U'Ж'));
        EXPECT_FALSE(has_glyph(built, fill.front()));
        EXPECT_EQ(loader.added(), second_copy ? 2u : 1u);
    }
}

// Writes zeros over the whole file in place, as a rewrite of a file the
// program has open would.
void write_zeros_over(const std::filesystem::path& file) {
    const auto size = std::filesystem::file_size(file);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    const std::string zeros(size, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(size));
}

// The file of a font the atlas takes glyphs from is cut short or written
// over in place while the program runs (a package upgrade). The next glyph
// and the atlas's rebuild still come from the bytes read when the font was
// first used: no SIGBUS, no glyphs lost.
TEST(SystemFontFiles, FontFileChangedInPlaceAfterItsFirstUseIsNotReadAgain) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
    } cases[] = {
        {"cut short",
         [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 4096); }},
        {"written over", write_zeros_over},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltFonts built = build_app_fonts(1.0f);
        PrivateFontConfig config;
        const auto file = config.add(kCjkFont, "cjk.ttc");
        GlyphLoader loader(*built.atlas, *built.app_fonts.body);
        const std::vector<char32_t> first = {0x4E00};
        ASSERT_EQ(loader.add(first), GlyphLoader::Outcome::Added);
        c.change(file);
        const std::vector<char32_t> next = {0x4E01};
        EXPECT_EQ(loader.add(next), GlyphLoader::Outcome::Added);
        EXPECT_TRUE(has_glyph(built, 0x4E00));
        EXPECT_TRUE(has_glyph(built, 0x4E01));
    }
}

// A font file cut short after fontconfig listed it, before its first use:
// its tables reach beyond its end, so the face is refused and its
// characters come from the next font with them, or become the empty box.
TEST(SystemFontFiles, FontFileCutShortBeforeItsFirstUseIsRefused) {
    for (const bool second_copy : {false, true}) {
        SCOPED_TRACE(second_copy ? "a second copy of the font remains" : "the only copy is cut");
        PrivateFontConfig config;
        add_cjk_font(config, second_copy);
        SystemFonts listing;
        const std::optional<FontFace> preferred = listing.find(0x4E00);
        ASSERT_TRUE(preferred);
        std::filesystem::resize_file(preferred->file, 64 * 1024);

        const BuiltFonts built = build_app_fonts(1.0f);
        GlyphLoader loader(*built.atlas, *built.app_fonts.body);
        const std::vector<char32_t> wanted = {0x4E00, U'Ж'};
        EXPECT_EQ(loader.add(wanted), GlyphLoader::Outcome::Added);
        EXPECT_EQ(has_glyph(built, 0x4E00), second_copy);
        EXPECT_TRUE(has_glyph(built, U'Ж'));
    }
}

// Refused faces are never offered again, also not for characters asked
// before; the next face with the character is.
TEST(SystemFontFiles, RefusedFaceIsNeverOfferedAgain) {
    PrivateFontConfig config;
    const auto first = config.add(kCjkFont, "first.ttc");
    const auto second = config.add(kCjkFont, "second.ttc");
    SystemFonts fonts;
    const std::optional<FontFace> preferred = fonts.find(0x4E00);
    ASSERT_TRUE(preferred);
    fonts.refuse(*preferred);
    for (const char32_t c : {char32_t{0x4E00}, char32_t{0x4E01}}) {
        const std::optional<FontFace> next = fonts.find(c);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, *preferred);
        EXPECT_TRUE(next->file == first || next->file == second) << next->file;
    }
}

// Fontconfig names a variable font's named instances by face index plus the
// instance in the upper bits. A configuration that prefers bold picks the
// Bold instance: its characters are drawn (from the default instance, as the
// rasteriser applies no variations), not left as empty boxes.
TEST(SystemFontFiles, NamedInstanceOfAVariableFontIsDrawn) {
    const BuiltFonts built = build_app_fonts(1.0f);
    PrivateFontConfig config(
        "<match target=\"pattern\"><edit name=\"weight\" mode=\"assign\">"
        "<const>bold</const></edit></match>\n");
    config.add(kVariableFont, "variable.ttf");
    // Letters and signs that the built-in fonts lack: ԯ ỽ Ⓐ ₿.
    const std::vector<char32_t> wanted = {0x052F, 0x1EFD, 0x24B6, 0x20BF};
    for (const char32_t c : wanted) {
        ASSERT_FALSE(has_glyph(built, c)) << std::hex << static_cast<unsigned>(c);
    }
    SystemFonts fonts;
    const std::optional<FontFace> face = fonts.find(wanted.front());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->index, 0);

    GlyphLoader loader(*built.atlas, *built.app_fonts.body);
    EXPECT_EQ(loader.add(wanted), GlyphLoader::Outcome::Added);
    for (const char32_t c : wanted) {
        const ImFontGlyph* glyph =
            built.app_fonts.body->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << std::hex << static_cast<unsigned>(c);
        EXPECT_GT(glyph->X1 - glyph->X0, 0.0f) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace hashgen
