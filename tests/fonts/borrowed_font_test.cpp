#include <gtest/gtest.h>
#include <imgui.h>

#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"

namespace hashgen {
namespace {

// The atlas's fonts borrow their bytes from the program image and from
// mapped font files: nothing the atlas does may free them.
TEST(BorrowedFonts, TheAtlasOwnsNoFontBytes) {
    BuiltFonts fonts = build_app_fonts(1.0f);
    {
        GlyphLoader loader(*fonts.atlas, *fonts.app_fonts.body);
        // From the embedded fonts, and from a system font (the CJK one the
        // tests install).
        const char32_t characters[] = {U'\u0416', U'\u4E16'};
        ASSERT_NE(loader.add(characters), GlyphLoader::Outcome::Unchanged);
        ASSERT_GT(fonts.atlas->ConfigData.Size, 4);
        for (const ImFontConfig& config : fonts.atlas->ConfigData) {
            EXPECT_FALSE(config.FontDataOwnedByAtlas) << "font number " << config.FontNo;
        }
    }
    // Frees what the atlas owns: with a borrowed font marked as owned, this
    // frees memory the allocator never gave out and the process aborts.
    fonts.atlas->ClearInputData();
}

}  // namespace
}  // namespace hashgen
