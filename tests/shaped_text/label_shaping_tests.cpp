// Labels shaped for display: letters in the order and forms their readers
// write them, from the face that has them, each line of the text a line.

#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_faces.hpp"
#include "shaped_text/label_shaping.hpp"
#include "shaping/shaping_face.hpp"

namespace hashgen {
namespace {

constexpr float kPixels = 14.0f;

// The glyph a face has for the character alone, as drawn one at a time.
std::uint32_t nominal(FontFaces& faces, FaceId id, char32_t c) {
    const auto face = ShapingFace::from_bytes(
        faces.bytes(id), static_cast<unsigned>(faces.index_in_file(id)), kPixels);
    hb_codepoint_t glyph = 0;
    return face != nullptr && hb_font_get_nominal_glyph(face->font(), c, &glyph) ? glyph : 0;
}

TEST(LabelShaping, HebrewIsDrawnRightToLeft) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, kPixels);
    LabelShaping shaping(atlas_faces);
    const ShapedLabel& label = shaping.shape("\u05E9\u05DC\u05D5\u05DD");  // shalom
    ASSERT_EQ(label.lines.size(), 1u);
    const std::vector<PlacedGlyph>& line = label.lines[0];
    ASSERT_EQ(line.size(), 4u);
    // Leftmost is the last letter (final mem), rightmost the first (shin).
    EXPECT_EQ(line.front().glyph, nominal(faces, line.front().face, U'\u05DD'));
    EXPECT_EQ(line.back().glyph, nominal(faces, line.back().face, U'\u05E9'));
    for (std::size_t i = 1; i < line.size(); ++i) {
        EXPECT_GT(line[i].x, line[i - 1].x);
    }
    EXPECT_GT(label.width, 20.0f);
}

TEST(LabelShaping, ArabicLettersTakeTheirJoiningForms) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, kPixels);
    LabelShaping shaping(atlas_faces);
    // Beh, then meem: joined, neither is its isolated form.
    const ShapedLabel& label = shaping.shape("\u0628\u0645");
    ASSERT_EQ(label.lines.size(), 1u);
    const std::vector<PlacedGlyph>& line = label.lines[0];
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NE(line.back().glyph, nominal(faces, line.back().face, U'\u0628')) << "initial beh";
    EXPECT_NE(line.front().glyph, nominal(faces, line.front().face, U'\u0645')) << "final meem";
}

TEST(LabelShaping, MixedLineKeepsLatinLeftToRightAroundTheHebrewRun) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, kPixels);
    LabelShaping shaping(atlas_faces);
    const ShapedLabel& label = shaping.shape("ab \u05D0\u05D1 cd");
    ASSERT_EQ(label.lines.size(), 1u);
    const std::vector<PlacedGlyph>& line = label.lines[0];
    ASSERT_EQ(line.size(), 8u);
    const auto latin = [&](std::size_t i, char32_t c) {
        EXPECT_EQ(line[i].glyph, nominal(faces, line[i].face, c)) << i;
    };
    latin(0, U'a');
    latin(1, U'b');
    latin(6, U'c');
    latin(7, U'd');
    // Between them, bet then alef.
    EXPECT_EQ(line[3].glyph, nominal(faces, line[3].face, U'\u05D1'));
    EXPECT_EQ(line[4].glyph, nominal(faces, line[4].face, U'\u05D0'));
}

TEST(LabelShaping, EachLineFeedStartsALineAndEmptyTextsHaveOneEmptyLine) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, kPixels);
    LabelShaping shaping(atlas_faces);
    EXPECT_EQ(shaping.shape("\u05D0\n\nb\u0301").lines.size(), 3u);
    const ShapedLabel& empty = shaping.shape("");
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_TRUE(empty.lines[0].empty());
    EXPECT_EQ(empty.width, 0.0f);
}

TEST(LabelShaping, KeptLabelsAreBoundedAndStillShapedRight) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, kPixels);
    LabelShaping shaping(atlas_faces);
    const float width = shaping.shape("\u05D0\u05D1").width;
    for (std::size_t i = 0; i < 3 * LabelShaping::kMaxKept; ++i) {
        shaping.shape("\u05D0 " + std::to_string(i));
    }
    EXPECT_EQ(shaping.shape("\u05D0\u05D1").width, width);
}

}  // namespace
}  // namespace hashgen
