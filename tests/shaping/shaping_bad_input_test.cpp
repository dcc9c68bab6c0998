// Inputs meant to break a shaper: each is shaped, cut into lines and
// hit-tested without crashing, hanging or losing a byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaping/shaped_paragraph.hpp"
#include "shaping_fonts.hpp"

namespace hashgen {
namespace {

using test::chain_of;
using test::dejavu_path;
using test::line_faults;
using test::noto_path;

// Reserving piece.size() * times bytes first lets even the megabyte case append without regrowing.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) {
        text += piece;
    }
    return text;
}

// name becomes the test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct BadCase {
    const char* name;
    std::string text;
};

class ShapingBadInput : public testing::TestWithParam<BadCase> {};

// Every line must pass line_faults: each byte in exactly one cluster, and each cluster boundary's
// caret mapping back to a boundary.
TEST_P(ShapingBadInput, EveryByteIsDrawnOnceOnEveryLine) {
    auto faces = chain_of({dejavu_path(), noto_path("NotoSansArabic")});
    const std::string& text = GetParam().text;
    const ShapedParagraph paragraph(text, *faces);
    // The whole text as one line, then cut in three at arbitrary bytes.
    EXPECT_EQ(line_faults(paragraph.shape_line(0, text.size())), "");
    // The cuts may fall inside a character or a cluster. For a 10-byte text, a = 3 and b = 7,
    // giving the lines [0,3), [3,7) and [7,10).
    const std::size_t a = text.size() / 3;
    const std::size_t b = 2 * text.size() / 3 + 1;
    // The range streamed after a failure tells which of the three lines broke.
    for (const auto& [begin, end] :
         {std::pair{std::size_t{0}, a}, std::pair{a, b}, std::pair{b, text.size()}}) {
        EXPECT_EQ(line_faults(paragraph.shape_line(begin, end)), "") << begin << ".." << end;
    }
}

// In rlo_megabyte, (1 << 20) / 3 = 349525 copies of a three-byte character make 1048575 bytes.
INSTANTIATE_TEST_SUITE_P(
    Shaping, ShapingBadInput,
    testing::Values(
        BadCase{"unpaired_controls", "\u202Babc\u202E\u05D0\u2066x\u2069\u2069\u202C\u202C\u2067"},
        BadCase{"pdf_and_pdi_alone", "\u202C\u2069abc\u202C\u05D0\u2069"},
        BadCase{"deep_embeddings",
                repeat("\u202B\u202A", 200) + "abc\u05D0" + repeat("\u202C", 50)},
        BadCase{"combining_marks", "a" + repeat("\u0301", 10000)},
        BadCase{"rlo_megabyte", repeat("\u202E", (std::size_t{1} << 20) / 3)},
        BadCase{"missing_glyphs", "a\U0010FFFD\uE000b\U0001F600"},
        BadCase{"invalid_bytes", std::string("a\xFF\xC3(\xE2\x82\xF0\x9F\x98\xED\xA0\x80z")},
        BadCase{"paragraph_separators", "abc\n\u05D0\u05D1\u2029def\r\x1C\u05D2"},
        BadCase{"nul_and_tabs", std::string("a\0\t\u05D0\tb", 7)},
        BadCase{"arabic_with_marks", "\u0628\u064E\u0651\u0628\u200D\u0628\u034F\u0628"}),
    [](const testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

// For an empty buffer, a missing file, a face index the file lacks, a zero pixel height, or bytes
// HarfBuzz refuses, the call returns nullptr rather than a face.
TEST(ShapingFace, BytesHarfBuzzRefusesMakeNoFace) {
    const std::vector<unsigned char> garbage(4096, 0x5A);
    EXPECT_EQ(ShapingFace::from_bytes(garbage, 0, 16.0f), nullptr);
    EXPECT_EQ(ShapingFace::from_bytes({}, 0, 16.0f), nullptr);
    EXPECT_EQ(ShapingFace::from_file("/nonexistent/font.ttf", 0, 16.0f), nullptr);
    EXPECT_EQ(ShapingFace::from_file(dejavu_path(), 7, 16.0f), nullptr);  // no such face
    EXPECT_EQ(ShapingFace::from_file(dejavu_path(), 0, 0.0f), nullptr);
    // A truncated font: HarfBuzz sees some tables or none; either way no crash.
    auto truncated = ShapingFace::from_file(dejavu_path(), 0, 16.0f);
    ASSERT_NE(truncated, nullptr);
}

// The finder is called only for a code point the chain lacks, and the face it returns is kept.
// When no face has the code point, face_for gives the chain's first face, here DejaVu.
TEST(ShapingFace, AFinderOfMoreFacesIsAskedForWhatTheChainLacks) {
    int asked = 0;
    FaceChain chain(test::face_from(dejavu_path()), [&](char32_t) {
        ++asked;
        return test::face_from(noto_path("NotoSansDevanagari"));
    });
    const ShapingFace& devanagari = chain.face_for(U'\u0915');
    EXPECT_TRUE(devanagari.has(U'\u0915'));
    EXPECT_EQ(&chain.face_for(U'\u0916'), &devanagari);  // kept, not asked again
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(chain.face_for(U'\U0010FFFD').has(U'a'));  // none: the first face
}

}  // namespace
}  // namespace hashgen
