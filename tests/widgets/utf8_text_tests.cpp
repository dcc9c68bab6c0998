#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {
namespace {

using namespace std::string_literals;

const std::string kFffd = "\xEF\xBF\xBD";

struct ShownCase {
    std::string name;
    std::string bytes;
    std::string shown;
};

// Each maximal subpart of an ill-formed sequence is one U+FFFD; well-formed
// text, astral characters and the ends of the range stay as they are.
TEST(Utf8Text, ShowsEachMaximalSubpartAsOneReplacementCharacter) {
    const ShownCase cases[] = {
        {"empty", "", ""},
        {"ascii and controls", "a\r\n\tb\x01\x7F", "a\r\n\tb\x01\x7F"},
        {"astral, combining, right-to-left", "a\U0001F600e\u0301\u05E9\u05DC",
         "a\U0001F600e\u0301\u05E9\u05DC"},
        {"ends of the range", "\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF",
         "\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"},
        {"replacement character itself", kFffd, kFffd},
        // The example of the Unicode standard (Table 3-8).
        {"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"},
        {"lone continuation", "\x80", kFffd},
        {"overlong two bytes", "\xC0\xAF", kFffd + kFffd},
        {"overlong three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"never a lead byte", "\xF5\xFF\xFE", kFffd + kFffd + kFffd},
        {"cut short at the end", "ok\xF0\x9F\x98", "ok" + kFffd},
        {"cut short before ASCII", "\xE2\x82x", kFffd + "x"},
        {"NUL", "a\0b"s, "a" + kFffd + "b"},
        {"long ASCII run around a bad byte", std::string(20, 'x') + "\xFF" + std::string(9, 'y'),
         std::string(20, 'x') + kFffd + std::string(9, 'y')},
    };
    for (const ShownCase& c : cases) {
        EXPECT_EQ(showable_utf8(c.bytes), c.shown) << c.name;
        EXPECT_EQ(is_showable_utf8(c.bytes), c.bytes == c.shown) << c.name;
    }
}

TEST(Utf8Text, FieldOffsetsFollowTheShownCharacters) {
    const std::string field = "a\xFF\xE2\x82\U0001F600z";  // a, FFFD, FFFD, emoji, z
    EXPECT_EQ(field_offset(field, 0), 0u);
    EXPECT_EQ(field_offset(field, 1), 1u);
    EXPECT_EQ(field_offset(field, 4), 2u);
    EXPECT_EQ(field_offset(field, 7), 4u);
    EXPECT_EQ(field_offset(field, 11), 8u);
    EXPECT_EQ(field_offset(field, 12), field.size());
}

struct EditCase {
    std::string name;
    std::string field;
    std::string shown_after;
    std::string expected;
};

// An edit of the shown form changes only the edited span of the field.
TEST(Utf8Text, EditsKeepTheBytesAroundTheChange) {
    const EditCase cases[] = {
        {"typed at the end", "a\xFF", "a" + kFffd + "b",
         "a\xFF"
         "b"},
        {"typed at the start", "\xFF\xFE", "x" + kFffd + kFffd, "x\xFF\xFE"},
        {"typed between", "\xFF|\x80", kFffd + "|new|" + kFffd, "\xFF|new|\x80"},
        {"deleted before", "ab\xC0\xAF", "a" + kFffd + kFffd, "a\xC0\xAF"},
        {"replaced the bad bytes",
         "a\xFF"
         "b",
         "a-b", "a-b"},
        {"astral neighbours", "\U0001F600\xFF\U0001F601", "\U0001F600" + kFffd + "!\U0001F601",
         "\U0001F600\xFF!\U0001F601"},
        {"everything removed", "\xFF\xFF", "", ""},
        {"one shared byte in different characters", "\xC3\xA9\xFF", "\xC3\xA8" + kFffd,
         "\xC3\xA8\xFF"},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(apply_shown_edit(c.field, showable_utf8(c.field), c.shown_after), c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace hashgen
