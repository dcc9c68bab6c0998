// Carets and clicks on shaped lines: strong and weak places where directions
// meet, clicks on the nearest cluster boundary.

#include "shaping/line_caret.hpp"

#include <gtest/gtest.h>

#include "shaping_fonts.hpp"

namespace hashgen {
namespace {

using test::chain_of;
using test::dejavu_path;

class LineCaret : public testing::Test {
  protected:
    std::unique_ptr<FaceChain> faces_ = chain_of({dejavu_path()});
};

TEST_F(LineCaret, LeftToRightCaretsStepRightward) {
    const ShapedParagraph paragraph("abc", *faces_);
    const ShapedLine line = paragraph.shape_line(0, 3);
    float before = -1.0f;
    for (std::size_t offset = 0; offset <= 3; ++offset) {
        const CaretPlaces caret = LineCarets(line).places(offset);
        EXPECT_EQ(caret.strong, caret.weak);
        EXPECT_GT(caret.strong, before);
        before = caret.strong;
    }
    EXPECT_FLOAT_EQ(LineCarets(line).places(3).strong, line.width);
}

TEST_F(LineCaret, RightToLeftCaretsStepLeftward) {
    const ShapedParagraph paragraph("אבג", *faces_);
    const ShapedLine line = paragraph.shape_line(0, 6);
    EXPECT_FLOAT_EQ(LineCarets(line).places(0).strong, line.width);
    EXPECT_GT(LineCarets(line).places(2).strong, LineCarets(line).places(4).strong);
    EXPECT_FLOAT_EQ(LineCarets(line).places(6).strong, 0.0f);
    // A click near the right edge is the start of the text.
    EXPECT_EQ(LineCarets(line).offset_at(line.width - 1.0f), 0u);
    EXPECT_EQ(LineCarets(line).offset_at(1.0f), 6u);
    EXPECT_EQ(LineCarets(line).offset_at(-50.0f), 6u);
    EXPECT_EQ(LineCarets(line).offset_at(line.width + 50.0f), 0u);
}

TEST_F(LineCaret, WhereDirectionsMeetTheCaretIsSplit) {
    // "ab" then Hebrew: at byte 2 the strong caret (Latin typed there) follows
    // "b"; the weak one (Hebrew typed there) sits at the Hebrew's right end.
    const ShapedParagraph paragraph("abאב", *faces_);
    const ShapedLine line = paragraph.shape_line(0, paragraph.text().size());
    const std::vector<VisualCluster> clusters = LineCarets(line).clusters();
    ASSERT_EQ(clusters.size(), 4u);
    const CaretPlaces caret = LineCarets(line).places(2);
    EXPECT_FLOAT_EQ(caret.strong, clusters[1].right);
    EXPECT_FLOAT_EQ(caret.weak, line.width);
    // At the end of the Hebrew (logically last) the caret is at its left end.
    EXPECT_FLOAT_EQ(LineCarets(line).places(6).strong, clusters[1].right);
}

TEST_F(LineCaret, ACombiningMarkIsOneStepWithItsLetter) {
    const ShapedParagraph paragraph("e\u0301x", *faces_);
    const ShapedLine line = paragraph.shape_line(0, paragraph.text().size());
    const std::vector<VisualCluster> clusters = LineCarets(line).clusters();
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].end, 3u);
    // Inside the cluster is taken as its start.
    EXPECT_EQ(LineCarets(line).places(1).strong, LineCarets(line).places(0).strong);
    // Clicks land on boundaries only.
    for (float x = -2.0f; x < line.width + 2.0f; x += 0.5f) {
        const std::size_t offset = LineCarets(line).offset_at(x);
        EXPECT_TRUE(offset == 0 || offset == 3 || offset == 4) << x;
    }
}

TEST_F(LineCaret, EmptyLineHasACaretAtItsStart) {
    const ShapedParagraph paragraph("", *faces_);
    const ShapedLine line = paragraph.shape_line(0, 0);
    EXPECT_EQ(LineCarets(line).places(0).strong, 0.0f);
    EXPECT_EQ(LineCarets(line).offset_at(10.0f), 0u);
}

}  // namespace
}  // namespace hashgen
