// Telling a text box's change from no change, short texts to the character,
// long ones without keeping them.

#include <gtest/gtest.h>

#include <string>

#include "accessibility/text_snapshot.hpp"

namespace hashgen::accessibility {
namespace {

TEST(TextSnapshotTest, ShortTextsGiveTheExactChangeInCharacters) {
    struct Case {
        const char* before;
        const char* after;
        long offset, removed, inserted;
        const char* removed_text;
        const char* inserted_text;
    };
    for (const Case& c : {
             Case{"", "abc", 0, 0, 3, "", "abc"},
             Case{"abc", "", 0, 3, 0, "abc", ""},
             Case{"héllo", "héllo!", 5, 0, 1, "", "!"},
             Case{"héllo", "hallo", 1, 1, 1, "é", "a"},
             Case{"aé", "aè", 1, 1, 1, "é", "è"},  // same first byte, other character
             Case{"abab", "ab", 2, 2, 0, "ab", ""},
         }) {
        TextSnapshot snapshot;
        EXPECT_FALSE(snapshot.take(c.before));
        const std::optional<TextChange> change = snapshot.take(c.after);
        ASSERT_TRUE(change) << c.before << " -> " << c.after;
        EXPECT_EQ(change->offset, c.offset) << c.before << " -> " << c.after;
        EXPECT_EQ(change->removed, c.removed) << c.before << " -> " << c.after;
        EXPECT_EQ(change->inserted, c.inserted) << c.before << " -> " << c.after;
        EXPECT_EQ(change->removed_text, c.removed_text);
        EXPECT_EQ(change->inserted_text, c.inserted_text);
        EXPECT_FALSE(snapshot.take(c.after));
    }
}

TEST(TextSnapshotTest, LongTextsAreToldApartByTheirSizeAndEnds) {
    std::string text(3u << 20, 'a');
    TextSnapshot snapshot;
    EXPECT_FALSE(snapshot.take(text));
    EXPECT_FALSE(snapshot.take(text));
    text.back() = 'b';
    std::optional<TextChange> change = snapshot.take(text);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->removed, static_cast<long>(text.size()));
    EXPECT_EQ(change->inserted, static_cast<long>(text.size()));
    EXPECT_TRUE(change->inserted_text.empty());  // too long to send with the event
    text.push_back('c');
    EXPECT_TRUE(snapshot.take(text));
    EXPECT_TRUE(snapshot.take("short"));
}

}  // namespace
}  // namespace hashgen::accessibility
