// The lines of text boxes shaped for display: in the direction of their
// paragraph, with clusters that cover every byte once, carets and clicks on
// cluster boundaries, kept from frame to frame within bounds, and safe with
// any text and any font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_faces.hpp"
#include "fonts/system_fonts.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"
#include "support/private_font_config.hpp"

namespace hashgen {
namespace {

constexpr float kPixels = 14.0f;

// A shaper over its own faces, as the program makes one.
struct Shaper {
    FontFaces faces;
    AtlasFaces atlas_faces{faces, kPixels};
    BoxLineShaping shaping{atlas_faces};
};

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The line's cluster boundaries in logical order, after checking that its
// clusters run left to right and cover the `size` bytes once each.
std::vector<std::size_t> boundaries(const ShapedBoxLine& line, std::size_t size) {
    float x = 0.0f;
    for (const ShapedCluster& cluster : line.clusters) {
        EXPECT_GE(cluster.left, x - 1e-3f);
        EXPECT_GE(cluster.right, cluster.left);
        x = cluster.right;
    }
    EXPECT_LE(x, line.width + 1e-3f);
    std::vector<ShapedCluster> logical = line.clusters;
    std::sort(logical.begin(), logical.end(),
              [](const ShapedCluster& a, const ShapedCluster& b) { return a.begin < b.begin; });
    std::vector<std::size_t> found{0};
    for (const ShapedCluster& cluster : logical) {
        EXPECT_EQ(cluster.begin, found.back());
        EXPECT_GT(cluster.end, cluster.begin);
        found.push_back(cluster.end);
    }
    EXPECT_EQ(found.back(), size);
    return found;
}

// Every boundary's caret clicked gives a boundary drawn at the same place,
// and a click anywhere lands on a boundary.
void expect_carets_round_trip(const BoxLineShaping& shaping, const ShapedBoxLine& line,
                              const std::vector<std::size_t>& on) {
    const auto boundary = [&](std::size_t offset) {
        return std::binary_search(on.begin(), on.end(), offset);
    };
    for (const std::size_t offset : on) {
        const ShapedCaret caret = shaping.caret(line, offset);
        const std::size_t back = shaping.offset_at(line, caret.strong);
        ASSERT_TRUE(boundary(back)) << offset << " -> " << back;
        const ShapedCaret again = shaping.caret(line, back);
        EXPECT_TRUE(again.strong == caret.strong || again.weak == caret.strong) << offset;
    }
    for (float x = -5.0f; x < line.width + 5.0f; x += 3.0f) {
        EXPECT_TRUE(boundary(shaping.offset_at(line, x))) << x;
    }
}

// The cluster drawn at the right end of the line.
std::size_t rightmost_begin(const ShapedBoxLine& line) {
    return line.clusters.empty() ? 0 : line.clusters.back().begin;
}

TEST(BoxLineShaping, TheBoxsDirectionOrdersTheLineNotItsFirstLetter) {
    Shaper shaper;
    // Alef bet, then " cd": a right-to-left first letter, in a paragraph of
    // either direction (its first strong letter may be on an earlier line).
    const std::string text = "\u05D0\u05D1 cd";
    const ShapedBoxLine& left_to_right = shaper.shaping.shape(text, false);
    EXPECT_FALSE(left_to_right.right_to_left);
    EXPECT_EQ(rightmost_begin(left_to_right), 6u) << "d ends a left-to-right line";
    EXPECT_EQ(left_to_right.clusters.front().begin, 2u) << "bet, then alef, from the left";
    boundaries(left_to_right, text.size());

    const ShapedBoxLine& right_to_left = shaper.shaping.shape(text, true);
    EXPECT_TRUE(right_to_left.right_to_left);
    EXPECT_EQ(rightmost_begin(right_to_left), 0u) << "alef starts a right-to-left line";
    EXPECT_EQ(right_to_left.clusters.front().begin, 5u) << "cd at its left end";
    boundaries(right_to_left, text.size());
}

TEST(BoxLineShaping, LinesOfEveryScriptCoverTheirBytesWithCaretsOnBoundaries) {
    Shaper shaper;
    const char* const lines[] = {
        "SHA-256: \u05E9\u05DC\u05D5\u05DD 123 abc",                                  // mixed
        "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",  // Arabic
        "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E",  // Devanagari
        "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01",   // Thai
        "family \U0001F468\u200D\U0001F469\u200D\U0001F467 flag \U0001F1EB\U0001F1F7",
        "(\u05D0[\u05D1]) x\xFF\xFEy",  // mirrored brackets, invalid bytes
        "",
    };
    for (const char* text : lines) {
        for (const bool right_to_left : {false, true}) {
            SCOPED_TRACE(std::string(text) + (right_to_left ? " (rtl)" : " (ltr)"));
            const ShapedBoxLine& line = shaper.shaping.shape(text, right_to_left);
            expect_carets_round_trip(shaper.shaping, line,
                                     boundaries(line, std::string_view(text).size()));
        }
    }
}

TEST(BoxLineShaping, DevanagariClustersKeepTheVowelSignWithItsConsonant) {
    Shaper shaper;
    // Ta with the vowel sign e, drawn as one cluster: no caret between them.
    const std::string text = "\u0924\u0947";
    const ShapedBoxLine& line = shaper.shaping.shape(text, false);
    ASSERT_EQ(line.clusters.size(), 1u);
    EXPECT_EQ(shaper.shaping.caret(line, 3).strong, shaper.shaping.caret(line, 0).strong);
}

TEST(BoxLineShaping, CaretWhereDirectionsMeetHasAStrongAndAWeakPlace) {
    Shaper shaper;
    const std::string text = "ab\u05D0\u05D1";
    const ShapedBoxLine& line = shaper.shaping.shape(text, false);
    // After "ab": strong at b's right edge (more Latin goes there), weak at
    // the Hebrew run's right edge (where alef is drawn before).
    const ShapedCaret caret = shaper.shaping.caret(line, 2);
    EXPECT_NE(caret.strong, caret.weak);
    EXPECT_LT(caret.strong, caret.weak);
    EXPECT_FLOAT_EQ(caret.weak, line.width);
}

TEST(BoxLineShaping, LinesAreKeptByTextAndDirectionWithinBounds) {
    Shaper shaper;
    const ShapedBoxLine* first = &shaper.shaping.shape("\u05D0 one", true);
    EXPECT_EQ(&shaper.shaping.shape("\u05D0 one", true), first) << "kept, not shaped again";
    EXPECT_NE(&shaper.shaping.shape("\u05D0 one", false), first) << "the other direction";
    EXPECT_EQ(shaper.shaping.kept_lines(), 2u);

    for (std::size_t i = 0; i < BoxLineShaping::kMaxKept + 10; ++i) {
        shaper.shaping.shape("\u05D0 " + std::to_string(i), true);
    }
    EXPECT_EQ(shaper.shaping.kept_lines(), BoxLineShaping::kMaxKept);
    // Long lines are counted by their bytes: a few fill the bound.
    const std::string long_line = repeat("\u05D0", BoxLineShaping::kMaxShapedBytes / 2);
    for (std::size_t i = 0; i < 64; ++i) {
        shaper.shaping.shape(long_line + std::to_string(i), true);
    }
    EXPECT_LE(shaper.shaping.kept_lines(),
              BoxLineShaping::kMaxKeptShapedBytes / BoxLineShaping::kMaxShapedBytes);

    // The least recently shaped go first: a line shaped each "frame" stays.
    const ShapedBoxLine* each_frame = &shaper.shaping.shape("\u05D0 each frame", true);
    for (std::size_t i = 0; i < 3 * BoxLineShaping::kMaxKept; ++i) {
        shaper.shaping.shape("\u05D0 " + std::to_string(i), true);
        if (i % 100 == 0) {
            ASSERT_EQ(&shaper.shaping.shape("\u05D0 each frame", true), each_frame) << i;
        }
    }
}

TEST(BoxLineShaping, ALineNoLongerKeptHasItsCaretAtTheStart) {
    Shaper shaper;
    const ShapedBoxLine other;
    EXPECT_EQ(shaper.shaping.caret(other, 3).strong, 0.0f);
    EXPECT_EQ(shaper.shaping.offset_at(other, 30.0f), 0u);
}

// Text no one types, pasted or generated: every byte still in one cluster,
// carets on boundaries, and no more shaped than a line's bound.
TEST(BoxLineShaping, BadTextIsShapedWholeOrCutAtTheBound) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"unpaired embeddings and overrides",
         "a\u202Ab\u202E\u05D0c\u202C\u202C\u202Cd\u202D\u202E"},
        {"unpaired isolates", "\u2066a\u2069\u2069\u2067\u05D0\u2068b\u2066\u2066"},
        {"pops before pushes", "\u202C\u2069x\u202A\u2067"},
        {"10,000 combining marks on one letter", "a" + repeat("\u0301", 10'000) + "b"},
        {"1 MB of right-to-left overrides", repeat("\u202E", 1'000'000 / 3)},
        {"a long line of letters", repeat("ab\u05D0 ", 10'000)},
    };
    Shaper shaper;
    for (const auto& c : cases) {
        for (const bool right_to_left : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (right_to_left ? " (rtl)" : " (ltr)"));
            const ShapedBoxLine& line = shaper.shaping.shape(c.text, right_to_left);
            const std::vector<std::size_t> on = boundaries(line, c.text.size());
            // Within the bound: glyphs for no more bytes than it lets through.
            EXPECT_LE(line.glyphs.size(), BoxLineShaping::kMaxShapedBytes);
            if (c.text.size() > BoxLineShaping::kMaxShapedBytes) {
                // The rest is one cluster of no width at the line's logical end.
                const ShapedCluster& rest =
                    right_to_left ? line.clusters.front() : line.clusters.back();
                EXPECT_EQ(rest.end, c.text.size());
                EXPECT_LE(rest.begin, BoxLineShaping::kMaxShapedBytes);
                EXPECT_GT(rest.begin, BoxLineShaping::kMaxShapedBytes - 4);
                EXPECT_EQ(rest.left, rest.right);
                EXPECT_EQ(shaper.shaping.caret(line, c.text.size()).strong,
                          shaper.shaping.caret(line, rest.begin).strong);
            }
            expect_carets_round_trip(shaper.shaping, line, on);
        }
    }
}

const std::filesystem::path kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A font's bytes replaced in place by a table directory with no tables:
// still a font to the structure check, no glyphs to HarfBuzz.
void write_empty_font_over(const std::filesystem::path& file) {
    const auto size = std::filesystem::file_size(file);
    std::string bytes(size, '\0');
    bytes[1] = '\x01';  // version 1.0 (TrueType outlines), no tables
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(size));
}

// A character no face draws: no system font has it, or the one that has it
// is refused by HarfBuzz. It is the first face's missing glyph, in a
// cluster of its own, and the letters around it are drawn.
TEST(BoxLineShaping, CharacterNoFaceDrawsIsTheFirstFacesMissingGlyph) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "its font is refused" : "no font has it");
        test_support::PrivateFontConfig config;
        if (refused) {
            const auto file = config.add(kCjkFont, "cjk.ttc");
            ASSERT_TRUE(SystemFonts().find(0x4E00)) << "listed before it is written over";
            write_empty_font_over(file);
        }
        Shaper shaper;
        const std::string text = "a\u4E00b";
        for (const bool right_to_left : {false, true}) {
            const ShapedBoxLine& line = shaper.shaping.shape(text, right_to_left);
            ASSERT_EQ(line.glyphs.size(), 3u);
            ASSERT_EQ(line.clusters.size(), 3u);
            EXPECT_EQ(line.glyphs[1].face, kDejaVuSansFace);
            EXPECT_EQ(line.glyphs[1].glyph, 0u);
            EXPECT_NE(line.glyphs[0].glyph, 0u);
            EXPECT_NE(line.glyphs[2].glyph, 0u);
            EXPECT_EQ(line.clusters[1].begin, 1u);
            EXPECT_EQ(line.clusters[1].end, 4u);
            EXPECT_GT(line.clusters[1].right, line.clusters[1].left) << "drawn as a box";
        }
        // The refused font was read and offered, not passed by.
        EXPECT_EQ(shaper.faces.count(), refused ? 3u : 2u);
    }
}

}  // namespace
}  // namespace hashgen
