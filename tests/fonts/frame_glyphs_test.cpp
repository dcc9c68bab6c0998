// A frame is drawn as it was last laid out: with the atlas that layout used.

#include "fonts/frame_glyphs.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"
#include "widgets/missing_glyphs.hpp"

namespace hashgen {
namespace {

// What a layout saw of the atlas.
struct AtlasSeen {
    std::size_t added = 0;
    int glyphs = 0;
    friend bool operator==(const AtlasSeen&, const AtlasSeen&) = default;
};

class FrameGlyphsTest : public ::testing::Test {
  protected:
    AtlasSeen atlas_now() const { return {loader.added(), font().Glyphs.Size}; }
    const ImFont& font() const { return *built.app_fonts.body; }

    // One frame whose n-th layout (from 0) comes upon the n-th of `in_sight`
    // (a text that scrolls into view as the frame is laid out again).
    FrameGlyphs frame(const std::vector<char32_t>& in_sight) {
        int layout = 0;
        return lay_out_with_glyphs(
            loader, missing,
            [&] {
                for (int i = 0; i <= layout && i < static_cast<int>(in_sight.size()); ++i) {
                    missing.note_char(in_sight[static_cast<std::size_t>(i)], font());
                }
                ++layout;
                last_layout_saw = atlas_now();
            },
            [&] { ++uploads; });
    }

    BuiltFonts built = build_app_fonts(1.0f);
    GlyphLoader loader{*built.atlas, *built.app_fonts.body};
    MissingGlyphs missing;
    AtlasSeen last_layout_saw;
    int uploads = 0;
};

// Every layout finds one more character: three take-ins would be wanted, but
// the frame's last layout must not be followed by one.
TEST_F(FrameGlyphsTest, FrameNeedingATakeInAfterEveryLayoutIsDrawnWithTheAtlasItWasLaidOutWith) {
    const std::vector<char32_t> cyrillic = {U'Ж', U'Ы', U'Ю'};
    const FrameGlyphs first = frame(cyrillic);
    EXPECT_EQ(first.layouts, kMaxLayoutsPerFrame);
    EXPECT_EQ(first.outcome, GlyphLoader::Outcome::Added);
    EXPECT_EQ(last_layout_saw, atlas_now()) << "the atlas changed after the last layout";
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(loader.added(), 2u);
    EXPECT_FALSE(missing.empty()) << "the third character waits for the next frame";

    // The next frame takes it in after its first layout and draws the second.
    const FrameGlyphs second = frame({});
    EXPECT_EQ(second.layouts, 2);
    EXPECT_EQ(last_layout_saw, atlas_now());
    EXPECT_EQ(loader.added(), 3u);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(uploads, 3);
}

}  // namespace
}  // namespace hashgen
