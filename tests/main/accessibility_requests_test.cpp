#include "main/accessibility_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hashgen {
namespace {

// A frame that drew one multi-line box, "input", over `field`.
WidgetRecordList input_box_over(std::string& field) {
    WidgetRecordList frame(1);
    frame[0].kind = WidgetKind::MultilineTextBox;
    frame[0].key = "input";
    frame[0].field = &field;
    return frame;
}

// A screen reader's new text enters a field as a paste does: bytes a box
// cannot show (an unfinished sequence, NUL) become U+FFFD, valid text stays
// byte for byte.
TEST(AccessibilityRequests, TextFromAScreenReaderEntersTheFieldShowable) {
    std::string field = "old";
    const WidgetRecordList frame = input_box_over(field);

    AccessibilityRequests requests;
    requests.add({{accessibility::Request::Kind::SetText, "input",
                   std::string("a\xE2\x82") + "b" + std::string(1, '\0')}});
    EXPECT_EQ(requests.apply(frame), "");
    EXPECT_EQ(field, "a\uFFFDb\uFFFD");

    requests.add({{accessibility::Request::Kind::SetText, "input", "\u4E16 \U0001F600"}});
    requests.apply(frame);
    EXPECT_EQ(field, "\u4E16 \U0001F600");
}

// Edits a screen reader makes before the next frame are applied in the order
// made, each to the text the one before left; positions count characters.
TEST(AccessibilityRequests, EditsApplyInOrderEachToTheTextBefore) {
    using Kind = accessibility::Request::Kind;
    struct Case {
        const char* name;
        std::vector<accessibility::Request> edits;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"insert then delete",
         {{Kind::InsertText, "input", "XY", 1, -1}, {Kind::DeleteText, "input", "", 0, 2}},
         "Yéllo"},
        {"delete then insert",
         {{Kind::DeleteText, "input", "", 1, 3}, {Kind::InsertText, "input", "ü", 1, -1}},
         "hülo"},
        {"set then insert",
         {{Kind::SetText, "input", "abc", 0, -1}, {Kind::InsertText, "input", "!", 3, -1}},
         "abc!"},
        {"past the end",
         {{Kind::InsertText, "input", "!", 99, -1}, {Kind::DeleteText, "input", "", 4, 99}},
         "héll"},
        {"delete to the end", {{Kind::DeleteText, "input", "", 2, -1}}, "hé"},
    };
    for (const Case& c : cases) {
        std::string field = "héllo";
        const WidgetRecordList frame = input_box_over(field);
        AccessibilityRequests requests;
        requests.add(c.edits);
        requests.apply(frame);
        EXPECT_EQ(field, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace hashgen
