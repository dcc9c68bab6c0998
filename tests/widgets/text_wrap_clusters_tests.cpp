#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixed_font.hpp"
#include "widgets/text_box/text_breaks.hpp"
#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {
namespace {

std::vector<std::string> wrapped(const TextMetrics& metrics, const std::string& text, float width) {
    const std::vector<std::size_t> starts =
        wrap_line_starts(metrics, text, width, std::numeric_limits<std::size_t>::max());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        lines.emplace_back(visual_line(text, starts, i));
    }
    return lines;
}

// A line too narrow for a word breaks inside it, but never inside a
// grapheme cluster (a cluster wider than the line stays whole on it), and
// in Thai between words. Every character of the fixed font is 5 pixels
// wide (marks and joiners included) but U+0301.
TEST(TextWrapClusters, ForcedBreaksFallBetweenClustersAndThaiWords) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
        bool thai = false;
    };
    const Case cases[] = {
        {"a spacing vowel sign stays on its consonant",
         "काकाका",  // (क + ा) three times: the box holds five characters
         25.0f,
         {"काका", "का"}},
        {"a mark with width stays on its letter", "abcde\u0308f", 25.0f, {"abcd", "e\u0308f"}},
        {"an emoji family is one cluster, wider than the line",
         "ab👨‍👩‍👧",
         20.0f,
         {"ab", "👨‍👩‍👧"}},
        {"flags keep both their letters", "🇩🇪🇫🇷🇯🇵", 15.0f, {"🇩🇪", "🇫🇷", "🇯🇵"}},
        {"skin tones stay on their emoji",
         "👍🏽👍🏽👍🏽",
         15.0f,
         {"👍🏽", "👍🏽", "👍🏽"}},
        {"Thai breaks between words",
         "ประเทศไทยมีประชากรมาก",
         50.0f,
         {"ประเทศไทย", "มีประชากร", "มาก"},
         true},
        {"CJK breaks between any two characters",
         "漢字仮名交じり文",
         15.0f,
         {"漢字仮", "名交じ", "り文"}},
        {"Latin moves words down and cuts a long one",
         "one two three 0123456789ab",
         25.0f,
         {"one ", "two ", "three ", "01234", "56789", "ab"}},
    };
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    TextBreaks clusters;
    for (const Case& c : cases) {
        EXPECT_EQ(wrapped(metrics, c.text, c.width), c.lines) << c.name;
        const std::vector<std::size_t> starts =
            wrap_line_starts(metrics, c.text, c.width, std::numeric_limits<std::size_t>::max());
        for (const std::size_t start : starts) {
            EXPECT_TRUE(clusters.is_cluster_boundary(c.text, start)) << c.name << " at " << start;
        }
    }
}

// Where ICU's dictionary puts line-break opportunities in the whole text.
std::set<std::size_t> line_breaks(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> lines(
        icu::BreakIterator::createLineInstance(icu::Locale("th"), status));
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    lines->setText(&utext, status);
    std::set<std::size_t> found;
    for (int32_t at = lines->first(); at != icu::BreakIterator::DONE; at = lines->next()) {
        found.insert(static_cast<std::size_t>(at));
    }
    utext_close(&utext);
    EXPECT_TRUE(U_SUCCESS(status));
    return found;
}

// The Thai lines start where ICU finds a word boundary in the whole text
// (not only in the window the wrap looks at), at every width; only a word
// wider than the line is cut, between its clusters.
TEST(TextWrapClusters, ThaiLinesStartAtWordBoundariesOfTheWholeText) {
    const std::string text = "ประเทศไทยมีประชากรมากและมีวัฒนธรรมที่หลากหลายภาษาไทยเป็นภาษาราชการ";
    const std::set<std::size_t> boundaries = line_breaks(text);
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    TextBreaks clusters;
    std::size_t cut_words = 0;
    for (float width = 25.0f; width <= 120.0f; width += 5.0f) {
        const std::vector<std::size_t> starts =
            wrap_line_starts(metrics, text, width, std::numeric_limits<std::size_t>::max());
        EXPECT_GT(starts.size(), 2u);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            if (boundaries.count(starts[i])) {
                continue;
            }
            ++cut_words;
            const auto word = boundaries.upper_bound(starts[i - 1]);
            EXPECT_GT(*word, starts[i]) << width << ": a word boundary before " << starts[i];
            EXPECT_TRUE(clusters.is_cluster_boundary(text, starts[i])) << width;
        }
    }
    EXPECT_GT(cut_words, 0u);  // narrow widths cut the longest words
}

}  // namespace
}  // namespace hashgen
