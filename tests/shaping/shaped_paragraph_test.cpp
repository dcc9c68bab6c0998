// Paragraphs shaped with real fonts: joining, reordering and bidi as readers
// of each script expect them.

#include "shaping/shaped_paragraph.hpp"

#include <gtest/gtest.h>
#include <hb.h>

#include <optional>

#include "shaping_fonts.hpp"

namespace hashgen {
namespace {

using test::chain_of;
using test::dejavu_path;
using test::noto_path;
using test::visual_text;

std::uint32_t nominal_glyph(const ShapingFace& face, char32_t c) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(face.font(), c, &glyph);
    return glyph;
}

TEST(ShapedParagraph, ArabicLettersTakeTheirJoiningForms) {
    auto faces = chain_of({noto_path("NotoSansArabic")});
    const std::string word = "\u0628\u0628\u0628";  // beh beh beh: initial, medial, final
    const ShapedParagraph paragraph(word, *faces);
    ASSERT_EQ(paragraph.runs().size(), 1u);
    const ShapedRun& run = paragraph.runs()[0];
    EXPECT_TRUE(run.right_to_left());
    ASSERT_EQ(run.glyphs.size(), 3u);
    const std::uint32_t isolated = nominal_glyph(*run.face, U'\u0628');
    // Drawn right to left: the final form leftmost, the initial rightmost.
    EXPECT_EQ(run.glyphs[0].cluster, 4u);
    EXPECT_EQ(run.glyphs[2].cluster, 0u);
    for (const ShapedGlyph& glyph : run.glyphs) {
        EXPECT_NE(glyph.glyph, isolated) << "cluster " << glyph.cluster;
    }
    EXPECT_NE(run.glyphs[0].glyph, run.glyphs[1].glyph);
    EXPECT_NE(run.glyphs[1].glyph, run.glyphs[2].glyph);

    const ShapedParagraph alone("\u0628", *faces);
    EXPECT_EQ(alone.runs()[0].glyphs[0].glyph, isolated);
}

TEST(ShapedParagraph, DevanagariVowelSignIDrawsBeforeItsConsonant) {
    auto faces = chain_of({dejavu_path(), noto_path("NotoSansDevanagari")});
    const std::string syllable = "\u0915\u093F";  // ka + vowel sign i: one cluster
    const ShapedParagraph paragraph(syllable, *faces);
    ASSERT_EQ(paragraph.runs().size(), 1u);
    const ShapedRun& run = paragraph.runs()[0];
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[1].glyph, nominal_glyph(*run.face, U'\u0915'));
    EXPECT_NE(run.glyphs[0].glyph, nominal_glyph(*run.face, U'\u0915'));
    EXPECT_EQ(run.glyphs[0].cluster, 0u);
    EXPECT_EQ(run.glyphs[1].cluster, 0u);

    // A virama joins two consonants into a conjunct: no bare virama glyph.
    const ShapedParagraph conjunct("\u0938\u094D\u0924", *faces);  // sa virama ta
    for (const ShapedGlyph& glyph : conjunct.runs()[0].glyphs) {
        EXPECT_NE(glyph.glyph, nominal_glyph(*run.face, U'\u094D'));
    }
}

struct OrderCase {
    const char* name;
    std::string text;
    TextDirection direction;
    std::u32string drawn;  // left to right
    // The base direction given (a line of a paragraph that starts earlier),
    // or none to find it from the first strong character.
    std::optional<TextDirection> given = std::nullopt;
};

class VisualOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(VisualOrder, LineIsDrawnInReadingOrder) {
    auto faces = chain_of({dejavu_path(), noto_path("NotoSansHebrew")});
    const ShapedParagraph paragraph(GetParam().text, *faces, GetParam().given);
    EXPECT_EQ(paragraph.direction(), GetParam().direction);
    const ShapedLine line = paragraph.shape_line(0, GetParam().text.size());
    EXPECT_EQ(visual_text(paragraph, line), GetParam().drawn);
    EXPECT_EQ(test::line_faults(line), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bidi, VisualOrder,
    testing::Values(OrderCase{"latin", "abc 123", TextDirection::LeftToRight, U"abc 123"},
                    OrderCase{"hebrew", "שלום עולם", TextDirection::RightToLeft, U"םלוע םולש"},
                    // Digits after Hebrew read left to right, inside the right-to-left part.
                    OrderCase{"mixed", "SHA-256: שלום 123 abc", TextDirection::LeftToRight,
                              U"SHA-256: 123 םולש abc"},
                    OrderCase{"hebrew_first", "שלום abc", TextDirection::RightToLeft, U"abc םולש"},
                    // Weak digits do not decide the direction; the first strong letter does.
                    OrderCase{"digits_then_hebrew", "123 שלום", TextDirection::RightToLeft,
                              U"םולש 123"},
                    // An isolate is skipped when looking for the first strong letter.
                    OrderCase{"isolate_skipped", "\u2067abc\u2069 שלום", TextDirection::RightToLeft,
                              U"םולש \u2069abc\u2067"},
                    OrderCase{"no_strong", " 1+1", TextDirection::LeftToRight, U" 1+1"},
                    // Brackets are mirrored as glyphs, not as characters: the text keeps "(".
                    OrderCase{"brackets", "א(ב)", TextDirection::RightToLeft, U")ב(א"},
                    // A given direction wins over the first strong letter.
                    OrderCase{"given_rtl_latin", "123 abc", TextDirection::RightToLeft, U"abc 123",
                              TextDirection::RightToLeft},
                    OrderCase{"given_ltr_hebrew", "שלום abc", TextDirection::LeftToRight,
                              U"םולש abc", TextDirection::LeftToRight},
                    OrderCase{"given_rtl_no_strong", " 1+1", TextDirection::RightToLeft, U"1+1 ",
                              TextDirection::RightToLeft},
                    OrderCase{"given_rtl_empty", "", TextDirection::RightToLeft, U"",
                              TextDirection::RightToLeft}),
    [](const testing::TestParamInfo<OrderCase>& c) { return std::string(c.param.name); });

TEST(ShapedParagraph, BracketsInRightToLeftTextAreMirrored) {
    auto faces = chain_of({dejavu_path()});
    const ShapedParagraph paragraph("א(ב)", *faces);
    const ShapedLine line = paragraph.shape_line(0, paragraph.text().size());
    // Leftmost is the logical ")" at byte 5, drawn as "(".
    const ShapedRun& leftmost = line.runs.front().run;
    ASSERT_EQ(leftmost.glyphs.front().cluster, 5u);
    EXPECT_EQ(leftmost.glyphs.front().glyph, nominal_glyph(*leftmost.face, U'('));
}

TEST(ShapedParagraph, EachLineIsReorderedOnItsOwnAfterWrapping) {
    auto faces = chain_of({dejavu_path()});
    const std::string text = "שלום abc def";
    const ShapedParagraph paragraph(text, *faces);
    // Wrapped after "abc ": the trailing space goes to the paragraph's level,
    // the far (left) end of a right-to-left line.
    const ShapedLine first = paragraph.shape_line(0, 13);
    EXPECT_EQ(visual_text(paragraph, first), U" abc םולש");
    const ShapedLine second = paragraph.shape_line(13, text.size());
    EXPECT_EQ(visual_text(paragraph, second), U"def");
    EXPECT_EQ(test::line_faults(first), "");
    EXPECT_EQ(test::line_faults(second), "");
}

TEST(ShapedParagraph, LineCutInsideAClusterIsShapedForItsPiece) {
    auto faces = chain_of({dejavu_path()});
    const std::string text = "e\u0301e\u0301";  // two clusters of two characters
    const ShapedParagraph paragraph(text, *faces);
    const ShapedLine cut = paragraph.shape_line(0, 1);  // e without its accent
    EXPECT_EQ(cut.end, 1u);
    EXPECT_EQ(visual_text(paragraph, cut), U"e");
    EXPECT_EQ(test::line_faults(cut), "");
}

TEST(ShapedParagraph, AWordIsNotSplitBetweenFacesWithoutNeed) {
    // Noto Sans Devanagari has "(" but no Latin letters; DejaVu has both.
    auto faces = chain_of({noto_path("NotoSansDevanagari"), dejavu_path()});
    const ShapedParagraph paragraph("(abc) \u0915", *faces);
    ASSERT_EQ(paragraph.runs().size(), 2u);
    EXPECT_EQ(paragraph.runs()[0].begin, 0u);
    EXPECT_EQ(paragraph.runs()[0].end, 6u);  // "(abc) " in DejaVu
    EXPECT_EQ(paragraph.runs()[0].script, static_cast<std::uint32_t>(HB_SCRIPT_LATIN));
    EXPECT_NE(paragraph.runs()[0].face, paragraph.runs()[1].face);
    EXPECT_EQ(paragraph.runs()[1].script, static_cast<std::uint32_t>(HB_SCRIPT_DEVANAGARI));
}

TEST(ShapedParagraph, AMarkStaysInTheFaceOfItsLetter) {
    // U+20DD (combining enclosing circle) is in DejaVu; the Devanagari face
    // draws the letter before it.
    auto faces = chain_of({noto_path("NotoSansDevanagari"), dejavu_path()});
    const ShapedParagraph paragraph("\u0915\u20DD", *faces);
    EXPECT_EQ(paragraph.runs().size(), 1u);
}

}  // namespace
}  // namespace hashgen
