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

// Told that a long text changed (its version moved), the snapshot reports it
// replaced whole even with the same size and ends; following told edits
// keeps its count of characters without counting the text again, so the
// next whole replacement removes the right number.
TEST(TextSnapshotTest, AKnownChangeOfALongTextIsReportedAndToldEditsKeepTheCount) {
    std::string text(3u << 20, 'a');
    TextSnapshot snapshot;
    EXPECT_FALSE(snapshot.take(text));
    text[text.size() / 2] = 'b';
    EXPECT_FALSE(snapshot.take(text));  // unseen without being told
    std::optional<TextChange> change = snapshot.take(text, true);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->offset, 0);
    EXPECT_EQ(change->removed, static_cast<long>(text.size()));
    EXPECT_EQ(change->inserted, static_cast<long>(text.size()));

    text += "\u00E9\U0001F600";  // two characters, told as an edit
    snapshot.follow(text, 2);
    EXPECT_EQ(snapshot.characters(), static_cast<long>(text.size()) - 4);
    change = snapshot.take("x");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->removed, static_cast<long>(text.size()) - 4);
    EXPECT_EQ(change->inserted, 1);
    EXPECT_EQ(change->inserted_text, "x");
}

}  // namespace
}  // namespace hashgen::accessibility
