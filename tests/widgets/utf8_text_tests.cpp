#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "widgets/text_box/utf8_text.hpp"
#include "widgets/utf8_count.hpp"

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
        // Runs are checked 32 and 8 bytes at a time: a stop at every place in
        // a block.
        {"NUL at the end of a 32-byte block", std::string(31, 'x') + "\0"s + std::string(40, 'y'),
         std::string(31, 'x') + kFffd + std::string(40, 'y')},
        {"bad byte in the second block", std::string(45, 'x') + "\xC3" + std::string(30, 'y'),
         std::string(45, 'x') + kFffd + std::string(30, 'y')},
        {"cut short after two blocks", std::string(64, 'x') + "\xE2\x82",
         std::string(64, 'x') + kFffd},
    };
    for (const ShownCase& c : cases) {
        EXPECT_EQ(showable_utf8(c.bytes), c.shown) << c.name;
        EXPECT_EQ(is_showable_utf8(c.bytes), c.bytes == c.shown) << c.name;
    }
}

TEST(Utf8Text, MakeShowableChangesOnlyWhatABoxCannotShow) {
    std::string valid = "a\U0001F600\u00E9\r\n\t";
    EXPECT_FALSE(make_showable(valid));
    EXPECT_EQ(valid, "a\U0001F600\u00E9\r\n\t");
    std::string invalid = "\xE2\x82Y\xAC";
    EXPECT_TRUE(make_showable(invalid));
    EXPECT_EQ(invalid, kFffd + "Y" + kFffd);
}

// Characters counted eight bytes at a time agree with a byte at a time, on
// every byte value (continuation bytes anywhere, invalid sequences
// included), at lengths around the word and the 255-word rounds the count
// sums its tallies over, where one continuation byte per byte lane would
// overflow a carelessly summed tally.
TEST(Utf8Text, CharactersAreCountedAsEveryByteThatDoesNotContinueOne) {
    const auto by_byte = [](std::string_view text) {
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    };
    std::string every_byte;
    for (int value = 0; value < 256; ++value) {
        every_byte.push_back(static_cast<char>(value));
    }
    const std::string patterns[] = {"a", "\x80", "\xBF\xC0", "\u00E9\U0001F600\xFF\xE4\xB8",
                                    every_byte};
    for (const std::string& pattern : patterns) {
        for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 2039u, 2040u, 2041u, 4088u, 70001u}) {
            std::string text;
            while (text.size() < length) {
                text += pattern;
            }
            text.resize(length);
            EXPECT_EQ(utf8_characters(text), by_byte(text)) << length;
            // Not aligned to a word.
            if (length > 3) {
                EXPECT_EQ(utf8_characters(std::string_view(text).substr(3)),
                          by_byte(std::string_view(text).substr(3)))
                    << length;
            }
        }
    }
}

}  // namespace
}  // namespace hashgen
