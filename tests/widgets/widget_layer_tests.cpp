/*
 * Tests the Ui drawing layer through HeadlessUi. Each test installs a draw callback with
 * replace_update, runs frames, then looks up the recorded WidgetRecords by caption, kind or id to
 * check clicks, enabled and selected state, layout positions, colours and text-box editing. The
 * callbacks capture local counters and strings by reference, so what a click or typed text changed
 * can be checked after the frame that handled it. Clicks and typing sent through the harness act
 * on the widgets as the last frame recorded them.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <string_view>

#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;

// Two buttons share the caption "Copy". A click on the second record's rectangle counts only for
// the second, and a click by caption reaches the first, so a shared caption does not merge the
// buttons.
TEST(WidgetLayer, SharedCaptionsAreSeparateButtons) {
    HeadlessUi ui;
    int first_clicks = 0;
    int second_clicks = 0;
    ui.replace_update([&](Ui& draw) {
        first_clicks += draw.button("Copy") ? 1 : 0;
        second_clicks += draw.button("Copy") ? 1 : 0;
    });
    ui.frame();
    // ASSERT, not EXPECT, because the next line indexes [1], which would be out of range with
    // fewer records.
    ASSERT_EQ(ui.find_all(WidgetKind::Button).size(), 2u);
    ui.click_at(ui.find_all(WidgetKind::Button)[1]->rect);
    EXPECT_EQ(first_clicks, 0);
    EXPECT_EQ(second_clicks, 1);
    ASSERT_TRUE(ui.click("Copy", WidgetKind::Button));
    EXPECT_EQ(first_clicks, 1);
    EXPECT_EQ(second_clicks, 1);
}

TEST(WidgetLayer, DisabledWidgetsIgnoreClicks) {
    HeadlessUi ui;
    int clicks = 0;
    ui.replace_update([&](Ui& draw) {
        clicks += draw.button("Go", false) ? 1 : 0;
        clicks += draw.selectable("Pick", false, false) ? 1 : 0;
    });
    // click returning true only means a widget with that caption was found. The zero count shows
    // that the disabled button and selectable both ignored the press.
    ASSERT_TRUE(ui.click("Go"));
    ASSERT_TRUE(ui.click("Pick"));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(ui.must_find("Go").enabled);
    EXPECT_FALSE(ui.must_find("Pick").enabled);
}

TEST(WidgetLayer, SelectableReportsItsClickAndState) {
    HeadlessUi ui;
    bool chosen = false;
    ui.replace_update([&](Ui& draw) {
        // The selectable reports the click, but the callback sets `chosen` only after this frame
        // has drawn it as unselected. That is why a further frame must run before `selected` reads
        // true.
        if (draw.selectable("16 MB", chosen)) {
            chosen = true;
        }
        draw.same_line();
        draw.label("after");
    });
    ui.frame();
    EXPECT_FALSE(ui.must_find("16 MB").selected);
    // As wide as its text, so the rest of the row stays free.
    EXPECT_LT(ui.must_find("16 MB").rect.width, 100.0f);
    ASSERT_TRUE(ui.click("16 MB"));
    EXPECT_TRUE(chosen);
    ui.frame();
    EXPECT_TRUE(ui.must_find("16 MB").selected);
}

TEST(WidgetLayer, SpacesWidenTheUsualGapByTheirSize) {
    HeadlessUi ui;
    ui.replace_update([](Ui& draw) {
        draw.label("a");
        draw.label("b");
        draw.space(15.0f);
        draw.label("c");
        draw.label("left");
        draw.horizontal_space(10.0f);
        draw.label("right");
        draw.same_line();
        draw.label("next");
    });
    ui.frame();
    // The usual vertical step between two plain labels. `space(15)` must add exactly 15 to it.
    const float row_step = ui.must_find("b").rect.y - ui.must_find("a").rect.y;
    EXPECT_FLOAT_EQ(ui.must_find("c").rect.y - ui.must_find("b").rect.y, row_step + 15.0f);

    const WidgetRecord& left = ui.must_find("left");
    const WidgetRecord& right = ui.must_find("right");
    const WidgetRecord& next = ui.must_find("next");
    // The gap that same_line leaves by default. `horizontal_space(10)` must widen it by 10: with a
    // default gap of 8, "right" starts 18 past the end of "left". It also keeps "right" on the row
    // of "left" without a same_line call.
    const float default_gap = next.rect.x - (right.rect.x + right.rect.width);
    EXPECT_FLOAT_EQ(right.rect.x - (left.rect.x + left.rect.width), default_gap + 10.0f);
    EXPECT_FLOAT_EQ(right.rect.y, left.rect.y);
    EXPECT_TRUE(right.same_line);
    EXPECT_TRUE(next.same_line);
    EXPECT_FALSE(left.same_line);
    // The Space record keeps its requested size in `value`.
    EXPECT_FLOAT_EQ(ui.must_find_nth(WidgetKind::Space, 0).value, 15.0f);
}

TEST(WidgetLayer, ColourIsRecordedOnlyWhenNamed) {
    HeadlessUi ui;
    ui.replace_update([](Ui& draw) {
        draw.label("plain");
        draw.label("ok", kGreen);
        draw.label("bad", kRed);
        // An empty string_view still records a label, with empty text, as the last record.
        draw.label(std::string_view{});  // an empty line, not a crash
    });
    ui.frame();
    EXPECT_FALSE(ui.must_find("plain").colour.has_value());
    EXPECT_EQ(ui.must_find("ok").colour, kGreen);
    EXPECT_EQ(ui.must_find("bad").colour, kRed);
    EXPECT_EQ(ui.widgets().back().text, "");
}

TEST(WidgetLayer, TextBoxesEditTheirStringAndKeepTheirHeight) {
    HeadlessUi ui;
    std::string line = "ab";
    std::string lines;
    ui.replace_update([&](Ui& draw) {
        draw.text_box("line", line);
        draw.multiline_text_box("lines", lines, 4);
    });
    // type_into appends to the existing text, so "ab" becomes "abc✓", with the multi-byte check
    // mark kept whole.
    ASSERT_TRUE(ui.type_into("line", "c✓"));
    EXPECT_EQ(line, "abc✓");
    EXPECT_EQ(ui.must_find_text_box("line").text, "abc✓");
    ASSERT_TRUE(ui.type_into("lines", "one\ntwo"));
    EXPECT_EQ(lines, "one\ntwo");

    const ImGuiStyle& style = ImGui::GetStyle();
    // A single-line box is one text line plus the frame padding.
    const float line_height = ui.must_find_text_box("line").rect.height - 2 * style.FramePadding.y;
    EXPECT_NEAR(ui.must_find_text_box("lines").rect.height,
                4 * line_height + 2 * style.FramePadding.y, 0.01f);
    EXPECT_EQ(ui.must_find_text_box("lines").kind, WidgetKind::MultilineTextBox);
}

// A digest that arrives while the cursor sits in the box must not be
// overwritten by the box's own copy of the old text.
TEST(WidgetLayer, FocusedTextBoxShowsAChangeMadeElsewhere) {
    HeadlessUi ui;
    std::string line = "old";
    std::string lines = "old";
    ui.replace_update([&](Ui& draw) {
        draw.text_box("line", line);
        draw.multiline_text_box("lines", lines, 4);
    });
    for (const char* id : {"line", "lines"}) {
        // Picks the string bound to the box whose id is being tested.
        std::string& field = std::string_view(id) == "line" ? line : lines;
        ASSERT_TRUE(ui.type_into(id, ""));  // focus the box, cursor inside
        field = "new digest";
        // More than one frame passes with the box focused. The field and the box must both still
        // hold the new text afterwards.
        ui.frames(2);
        EXPECT_EQ(field, "new digest") << id;
        EXPECT_EQ(ui.must_find_text_box(id).text, "new digest") << id;
        // Typing lands after the new text, so the cursor stays usable at its end.
        ASSERT_TRUE(ui.type_into(id, "!"));  // still editable afterwards
        EXPECT_EQ(field, "new digest!") << id;
    }
}

TEST(WidgetLayer, RowLabelCanSitOnTheTextLineOfItsTextBox) {
    HeadlessUi ui;
    std::string expected;
    ui.replace_update([&](Ui& draw) {
        draw.align_row_text_to_frames();
        draw.label("Expected:");
        draw.same_line();
        draw.text_box("expected", expected);
    });
    ui.frame();
    // With align_row_text_to_frames, the label sits one FramePadding.y below the box's top edge,
    // on the box's text line.
    EXPECT_FLOAT_EQ(ui.must_find("Expected:").rect.y - ui.must_find_text_box("expected").rect.y,
                    ImGui::GetStyle().FramePadding.y);
}

TEST(WidgetLayer, ColumnSitsOnTheRowItFollows) {
    HeadlessUi ui;
    ui.replace_update([](Ui& draw) {
        draw.label("box");
        draw.same_line();
        draw.begin_column();
        draw.button("Copy");
        draw.button("Paste");
        draw.end_column();
        draw.label("below");
    });
    ui.frame();
    const WidgetRecord& copy = ui.must_find("Copy");
    const WidgetRecord& paste = ui.must_find("Paste");
    // After same_line, the column's first button shares the label's row. The second button goes
    // below it at the same x. After end_column, "below" starts a fresh row under the column.
    EXPECT_TRUE(copy.same_line);
    EXPECT_FALSE(paste.same_line);
    EXPECT_FLOAT_EQ(copy.rect.x, paste.rect.x);
    EXPECT_GT(paste.rect.y, copy.rect.y);
    EXPECT_GT(copy.rect.x, ui.must_find("box").rect.x);
    EXPECT_FALSE(ui.must_find("below").same_line);
    EXPECT_GT(ui.must_find("below").rect.y, paste.rect.y);
}

TEST(WidgetLayer, ProgressBarAndSpinnerAreRecorded) {
    HeadlessUi ui;
    ui.replace_update([](Ui& draw) {
        draw.progress_bar(0.25f, "25%", true);
        draw.spinner();
    });
    // Three frames let the spinner run; the records checked are from the last frame.
    ui.frames(3);  // the animation runs across frames
    const WidgetRecord& bar = ui.must_find_nth(WidgetKind::ProgressBar, 0);
    EXPECT_EQ(bar.text, "25%");
    EXPECT_FLOAT_EQ(bar.value, 0.25f);
    EXPECT_GT(bar.rect.width, 500.0f);  // the full width of the window's content
    EXPECT_EQ(ui.find_all(WidgetKind::Spinner).size(), 1u);
}

}  // namespace
}  // namespace hashgen
