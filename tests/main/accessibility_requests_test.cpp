#include "main/accessibility_requests.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hashgen {
namespace {

// A screen reader's new text enters a field as a paste does: bytes a box
// cannot show (an unfinished sequence, NUL) become U+FFFD, valid text stays
// byte for byte.
TEST(AccessibilityRequests, TextFromAScreenReaderEntersTheFieldShowable) {
    std::string field = "old";
    WidgetRecordList frame(1);
    frame[0].kind = WidgetKind::MultilineTextBox;
    frame[0].key = "input";
    frame[0].field = &field;

    AccessibilityRequests requests;
    requests.add({{accessibility::Request::Kind::SetText, "input",
                   std::string("a\xE2\x82") + "b" + std::string(1, '\0')}});
    EXPECT_EQ(requests.apply(frame), "");
    EXPECT_EQ(field, "a\uFFFDb\uFFFD");

    requests.add({{accessibility::Request::Kind::SetText, "input", "\u4E16 \U0001F600"}});
    requests.apply(frame);
    EXPECT_EQ(field, "\u4E16 \U0001F600");
}

}  // namespace
}  // namespace hashgen
