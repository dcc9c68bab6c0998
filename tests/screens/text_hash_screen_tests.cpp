/*
 * Drives the Text Hash screen through a headless UI: the drawn widget sequence, the layout,
 * hashing by algorithm button, clipboard copy and paste, and hash comparison. text_hash_screen
 * gives the expected sequence with any compare verdict appended, and verdict_line and
 * output_copy_button pick particular widgets out of the last frame. Clicks and typing run within a
 * frame, so the tests check AppState right after them and the widgets drawn in that frame or the
 * next. The comparison tests show that a verdict ignores case and surrounding whitespace, survives
 * edits, copies and pastes, and is cleared by an algorithm button or a change of mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "support/expected_widgets.hpp"
#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using test_support::ExpectedWidget;
using test_support::HeadlessUi;
using Kind = WidgetKind;

// Lowercase hex SHA-256 of the text abc, which the screen is expected to produce.
constexpr const char* kAbcSha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kMatchLine = "✓ MATCH - Hashes are identical!";
constexpr const char* kNoMatchLine = "✗ NO MATCH - Hashes differ!";

// result_line is left empty when there is no verdict; otherwise a space and the coloured verdict
// line end the screen.
std::vector<ExpectedWidget> text_hash_screen(std::vector<ExpectedWidget> result_line = {}) {
    std::vector<ExpectedWidget> widgets{
        {Kind::Label, "Input : "},
        {Kind::MultilineTextBox, "", {}, false, 4.0f},
        {Kind::Button, "Copy", {}, true},
        {Kind::Button, "Paste"},  // under Copy, in the column beside the box
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Separator, ""},
        {Kind::Label, "Hash Types: "},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Button, "SHA-256"},
        {Kind::Button, "MD5", {}, true},
        {Kind::Button, "SHA-1", {}, true},
        {Kind::Button, "SHA-512", {}, true},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Button, "CRC32"},
        {Kind::Button, "BLAKE2", {}, true},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Button, "SHA-224"},
        {Kind::Button, "SHA-384", {}, true},
        {Kind::Button, "SHA3-256", {}, true},
        {Kind::Button, "SHA3-512", {}, true},
        {Kind::Separator, ""},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Label, "Output"},
        {Kind::MultilineTextBox, "", {}, false, 4.0f},
        {Kind::Button, "Copy", {}, true},
        {Kind::Space, "", {}, false, 10.0f},
        {Kind::Separator, ""},
        {Kind::Label, "Compare Hash:"},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Label, "Expected:"},
        {Kind::TextBox, "", {}, true},
        {Kind::Button, "Compare", {}, true},
    };
    widgets.insert(widgets.end(), result_line.begin(), result_line.end());
    return widgets;
}

const std::vector<ExpectedWidget> kMatchShown{{Kind::Space, "", {}, false, 5.0f},
                                              {Kind::Label, kMatchLine, kGreen}};
const std::vector<ExpectedWidget> kNoMatchShown{{Kind::Space, "", {}, false, 5.0f},
                                                {Kind::Label, kNoMatchLine, kRed}};

// The compare verdict line as the last frame drew it, if any.
std::optional<WidgetRecord> verdict_line(const HeadlessUi& ui) {
    // Both texts are looked up, since either one can be the current verdict.
    for (const char* text : {kMatchLine, kNoMatchLine}) {
        if (const WidgetRecord* line = ui.find(text, Kind::Label)) {
            return *line;
        }
    }
    return std::nullopt;
}

// There are two Copy buttons and the input's is drawn first, so the output's is the second one
// found. A click by caption would hit the first.
const WidgetRecord& output_copy_button(const HeadlessUi& ui) {
    std::vector<const WidgetRecord*> copies;
    for (const WidgetRecord* button : ui.find_all(Kind::Button)) {
        if (button->text == "Copy") {
            copies.push_back(button);
        }
    }
    EXPECT_EQ(copies.size(), 2u);
    return *copies.back();
}

// The screen is the same for each verdict state except for the tail, and every space's size is
// checked too.
TEST(TextHashScreen, DrawsEveryWidgetInOrderWithItsSpaces) {
    struct Case {
        const char* name;
        std::optional<bool> compare_result;
        std::vector<ExpectedWidget> result_line;
    };
    const Case cases[] = {
        {"no compare yet", std::nullopt, {}},
        {"match", true, kMatchShown},
        {"no match", false, kNoMatchShown},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        HeadlessUi ui;
        ui.state.compare_result = item.compare_result;
        ui.frame();
        test_support::expect_sequence(test_support::screen_widgets(ui.widgets()),
                                      text_hash_screen(item.result_line));
        test_support::expect_spaces_take_their_size(ui.widgets());
    }
}

TEST(TextHashScreen, RowsLineUp) {
    HeadlessUi ui;
    ui.frame();
    // Boxes are found by id because they have no caption and two may hold the same text.
    const WidgetRecord input = ui.must_find_text_box("input");
    const WidgetRecord copy = ui.must_find("Copy", Kind::Button);
    const WidgetRecord paste = ui.must_find("Paste", Kind::Button);
    // Copy and Paste: a column right of the input box, left edges aligned.
    EXPECT_GT(copy.rect.x, input.rect.x + input.rect.width);
    EXPECT_FLOAT_EQ(paste.rect.x, copy.rect.x);
    EXPECT_FLOAT_EQ(copy.rect.y, input.rect.y);
    EXPECT_GT(paste.rect.y, copy.rect.y + copy.rect.height);

    // Both boxes are four text lines high and equally wide.
    const WidgetRecord output = ui.must_find_text_box("output");
    EXPECT_FLOAT_EQ(output.rect.height, input.rect.height);
    EXPECT_FLOAT_EQ(output.rect.width, input.rect.width);
    // Four text lines, with the Output label's height taken as one line.
    EXPECT_GE(input.rect.height, 4.0f * ui.must_find("Output", Kind::Label).rect.height);

    // "Expected:" sits on the text line of the box beside it.
    const WidgetRecord expected_label = ui.must_find("Expected:", Kind::Label);
    const WidgetRecord expected_box = ui.must_find_text_box("expected");
    const float label_centre = expected_label.rect.y + expected_label.rect.height / 2.0f;
    const float box_centre = expected_box.rect.y + expected_box.rect.height / 2.0f;
    EXPECT_NEAR(label_centre, box_centre, 1.0f);

    // The three boxes keep distinct ids from frame to frame.
    ui.frame();
    EXPECT_EQ(ui.must_find_text_box("input").rect.y, input.rect.y);
    EXPECT_EQ(ui.must_find_text_box("output").rect.y, output.rect.y);
    EXPECT_EQ(ui.must_find_text_box("expected").rect.y, expected_box.rect.y);
}

TEST(TextHashScreen, FitsTheWindowWithTheVerdictAndStatusLine) {
    HeadlessUi ui;
    ui.state.compare_result = false;
    ui.state.status_message = "Hash comparison: NO MATCH";
    ui.frame();
    // The status line is the last widget, so its bottom edge being within 600 shows the whole
    // screen fits.
    const WidgetRecord& status = ui.widgets().back();
    ASSERT_EQ(status.text, "Hash comparison: NO MATCH");
    EXPECT_LE(status.rect.y + status.rect.height, 600.0f);
    for (const WidgetRecord& widget : ui.widgets()) {
        EXPECT_LE(widget.rect.x + widget.rect.width, 550.0f) << widget.text;
    }
}

TEST(TextHashScreen, TypedTextHashesWithAnAlgorithmButton) {
    HeadlessUi ui;
    ASSERT_TRUE(ui.type_into("input", "abc"));
    EXPECT_EQ(ui.state.input_text, "abc");
    // Typing changes both the state and the box drawn in the next frame.
    EXPECT_EQ(ui.must_find_text_box("input").text, "abc");

    ASSERT_TRUE(ui.click("SHA-256", Kind::Button));
    EXPECT_EQ(ui.state.output_text, kAbcSha256);
    EXPECT_EQ(ui.state.status_message, "SHA-256 hash generated");
    ui.frame();
    EXPECT_EQ(ui.must_find_text_box("output").text, kAbcSha256);
    EXPECT_EQ(ui.widgets().back().text, "SHA-256 hash generated");

    // The output box is editable too, and typing there leaves the input alone.
    ASSERT_TRUE(ui.type_into("output", "!"));
    EXPECT_EQ(ui.state.output_text, std::string(kAbcSha256) + "!");
    EXPECT_EQ(ui.state.input_text, "abc");
}

TEST(TextHashScreen, CopyButtonsPutTheirBoxOnTheClipboard) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
        bool output_button;
        std::vector<std::string> puts;
        std::string status;
        bool refuse = false;
    };
    // Empty boxes put nothing and leave the status alone. A refused put is still recorded by the
    // fake clipboard, but the status does not change.
    const Case cases[] = {
        {"input copied",
         "typed text",
         "digest",
         false,
         {"typed text"},
         "Copied input to clipboard"},
        {"output copied", "typed text", "digest", true, {"digest"}, "Copied output to clipboard"},
        {"empty input", "", "digest", false, {}, "earlier"},
        {"empty output", "typed text", "", true, {}, "earlier"},
        {"clipboard refuses", "typed text", "digest", false, {"typed text"}, "earlier", true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        HeadlessUi ui;
        ui.state.input_text = item.input;
        ui.state.output_text = item.output;
        ui.state.status_message = "earlier";
        ui.state.compare_result = true;
        ui.clipboard.refuse_puts = item.refuse;
        ui.frame();
        if (item.output_button) {
            // Clicks by rectangle because this Copy shares its caption with the input's.
            ui.click_at(output_copy_button(ui).rect);
        } else {
            ASSERT_TRUE(ui.click("Copy", Kind::Button));
        }
        EXPECT_EQ(ui.clipboard.puts, item.puts);
        EXPECT_EQ(ui.state.status_message, item.status);
        EXPECT_EQ(ui.state.input_text, item.input);
        EXPECT_EQ(ui.state.output_text, item.output);
        // Copying never touches the texts or the verdict.
        EXPECT_EQ(ui.state.compare_result, true);
    }
}

TEST(TextHashScreen, PasteReplacesTheInputWithTheClipboardText) {
    struct Case {
        const char* name;
        std::optional<std::string> clipboard;
        std::string input_after;
        std::string status_after;
    };
    // An empty clipboard text still counts as text and empties the input. No text at all leaves
    // both the input and the status.
    const Case cases[] = {
        {"text over earlier input", "pasted", "pasted", "Pasted into input"},
        {"empty text empties the input", "", "", "Pasted into input"},
        {"no text on the clipboard", std::nullopt, "earlier input", "earlier"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        HeadlessUi ui;
        ui.state.input_text = "earlier input";
        ui.state.output_text = "digest";
        ui.state.compare_result = false;
        ui.state.status_message = "earlier";
        ui.clipboard.contents = item.clipboard;
        ASSERT_TRUE(ui.click("Paste", Kind::Button));
        // Exactly one clipboard read per click, whatever the read returns.
        EXPECT_EQ(ui.clipboard.gets, 1);
        EXPECT_EQ(ui.state.input_text, item.input_after);
        EXPECT_EQ(ui.state.status_message, item.status_after);
        EXPECT_EQ(ui.state.output_text, "digest");
        EXPECT_EQ(ui.state.compare_result, false);
        ui.frame();
        EXPECT_EQ(ui.must_find_text_box("input").text, item.input_after);
    }
}

TEST(TextHashScreen, CompareShowsItsVerdictInTheSameFrame) {
    struct Case {
        const char* name;
        std::string output;
        std::string expected;
        const char* line;  // null: no verdict line
        std::optional<Rgb> colour;
        std::string status;
    };
    // Matching ignores letter case and leading or trailing whitespace for any text, not only hex,
    // so Hello World matches hello world with a trailing blank. A length difference or a single
    // changed character gives no match. When either side is empty or only whitespace, no verdict
    // is drawn and the status stays.
    const Case cases[] = {
        {"capital output, blank-padded small expected", "ABCDEF0123", "  abcdef0123\n", kMatchLine,
         kGreen, "Hash comparison: MATCH"},
        {"any equal texts", "Hello World", "hello world ", kMatchLine, kGreen,
         "Hash comparison: MATCH"},
        {"one character differs", "abcdef0123", "abcdef0124", kNoMatchLine, kRed,
         "Hash comparison: NO MATCH"},
        {"lengths differ", "abcdef0123", "abcdef012", kNoMatchLine, kRed,
         "Hash comparison: NO MATCH"},
        {"empty output", "", "abcdef0123", nullptr, {}, "earlier"},
        {"empty expected", "abcdef0123", "", nullptr, {}, "earlier"},
        {"blank expected", "abcdef0123", " \t\n", nullptr, {}, "earlier"},
    };
    // One window for every case: each case sets every field it reads.
    HeadlessUi ui;
    // Each case runs after no verdict, a match and a mismatch. The empty cases expect no line even
    // after an earlier verdict, so such a compare clears it.
    for (const std::optional<bool> earlier :
         {std::optional<bool>{}, std::optional<bool>{true}, std::optional<bool>{false}}) {
        for (const Case& item : cases) {
            SCOPED_TRACE(std::string(item.name) + ", earlier verdict " +
                         (earlier ? (*earlier ? "match" : "no match") : "none"));
            ui.state.output_text = item.output;
            ui.state.expected_hash = item.expected;
            ui.state.compare_result = earlier;
            ui.state.status_message = "earlier";
            ASSERT_TRUE(ui.click("Compare", Kind::Button));
            const std::optional<WidgetRecord> line = verdict_line(ui);
            ASSERT_EQ(line.has_value(), item.line != nullptr);
            if (line) {
                EXPECT_EQ(line->text, item.line);
                EXPECT_EQ(line->colour, item.colour);
                // The verdict is the screen's last widget.
                EXPECT_EQ(ui.widgets()[ui.widgets().size() - 4].text, item.line);
            }
            EXPECT_EQ(ui.widgets().back().text, item.status);
            EXPECT_EQ(ui.state.status_message, item.status);
        }
    }
}

TEST(TextHashScreen, TypedDigestInCapitalsMatchesTheGeneratedOne) {
    HeadlessUi ui;
    ASSERT_TRUE(ui.type_into("input", "abc"));
    ASSERT_TRUE(ui.click("SHA-256", Kind::Button));
    std::string capitals = kAbcSha256;
    // toupper is given an unsigned char because the C function only accepts values representable
    // as unsigned char, or EOF.
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Blank padding and capitals together still give a match.
    ASSERT_TRUE(ui.type_into("expected", "  " + capitals + " "));
    ASSERT_TRUE(ui.click("Compare", Kind::Button));
    ASSERT_TRUE(verdict_line(ui).has_value());
    EXPECT_EQ(verdict_line(ui)->text, kMatchLine);
    EXPECT_EQ(ui.state.status_message, "Hash comparison: MATCH");
}

TEST(TextHashScreen, VerdictStaysUntilCompareAnAlgorithmOrAModeChange) {
    // Sets both texts equal and compares, which leaves a match verdict.
    const auto matched = [](HeadlessUi& ui) {
        ui.state.output_text = kAbcSha256;
        ui.state.expected_hash = kAbcSha256;
        EXPECT_TRUE(ui.click("Compare", Kind::Button));
        EXPECT_EQ(ui.state.compare_result, true);
    };

    HeadlessUi ui;
    matched(ui);
    // Edits, copies and pastes keep the green line although the texts differ now.
    ASSERT_TRUE(ui.type_into("expected", "00"));
    ui.clipboard.contents = "other";
    ASSERT_TRUE(ui.click("Paste", Kind::Button));
    ASSERT_TRUE(ui.click("Copy", Kind::Button));
    ASSERT_TRUE(ui.type_into("output", "ff"));
    ui.frame();
    ASSERT_TRUE(verdict_line(ui).has_value());
    EXPECT_EQ(verdict_line(ui)->text, kMatchLine);
    // Compare again: now they differ.
    ASSERT_TRUE(ui.click("Compare", Kind::Button));
    ASSERT_TRUE(verdict_line(ui).has_value());
    EXPECT_EQ(verdict_line(ui)->text, kNoMatchLine);

    // An algorithm button clears it; the line is gone in the same frame
    // because the compare block comes after the buttons.
    matched(ui);
    ASSERT_TRUE(ui.click("MD5", Kind::Button));
    EXPECT_FALSE(verdict_line(ui).has_value());

    // So does a change of mode and back.
    matched(ui);
    ASSERT_TRUE(ui.click("Settings", Kind::Selectable));
    ASSERT_TRUE(ui.click("Text Hash", Kind::Selectable));
    EXPECT_FALSE(verdict_line(ui).has_value());
    // The round trip through Settings also empties the expected text.
    EXPECT_EQ(ui.state.expected_hash, "");
}

}  // namespace
}  // namespace hashgen
