/*
 * Checks the text form of a frame's widget records. Records written by widget_records_to_text must
 * come back from widget_records_from_text equal in every field, including each text line and its
 * rect. An empty list maps to empty text and back again. Lines in any other form must make the
 * reader fail as a whole rather than return part of the frame.
 */
#include "main/widget_record_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace hashgen {
namespace {

// Compares every field of two records, including each entry of lines; the size check comes first
// so std::equal never reads past the end of b.lines.
bool same(const WidgetRecord& a, const WidgetRecord& b) {
    return a.kind == b.kind && a.text == b.text && a.id == b.id && a.colour == b.colour &&
           a.enabled == b.enabled && a.selected == b.selected && a.same_line == b.same_line &&
           a.value == b.value && a.rect.x == b.rect.x && a.rect.y == b.rect.y &&
           a.rect.width == b.rect.width && a.rect.height == b.rect.height &&
           a.focused == b.focused && a.caret == b.caret && a.selection_start == b.selection_start &&
           a.selection_end == b.selection_end && a.lines.size() == b.lines.size() &&
           std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(),
                      [](const WidgetLine& x, const WidgetLine& y) {
                          return x.text == y.text && x.rect.x == y.rect.x && x.rect.y == y.rect.y &&
                                 x.rect.width == y.rect.width && x.rect.height == y.rect.height;
                      });
}

TEST(WidgetRecordText, EveryFieldSurvivesTheRoundTrip) {
    WidgetRecordList widgets;
    const WidgetKind kinds[] = {WidgetKind::Heading,     WidgetKind::Label,
                                WidgetKind::Separator,   WidgetKind::Space,
                                WidgetKind::Button,      WidgetKind::Selectable,
                                WidgetKind::TextBox,     WidgetKind::MultilineTextBox,
                                WidgetKind::ProgressBar, WidgetKind::Spinner};
    // One record per kind, each with the non-ASCII text "✓ Match", so every kind's name and UTF-8
    // text must be written and parsed back.
    for (const WidgetKind kind : kinds) {
        WidgetRecord widget;
        widget.kind = kind;
        widget.text = "✓ Match";
        widgets.push_back(widget);
    }
    // Every field is set away from its default, and the text and id hold tabs, a newline and
    // backslashes, which would split or corrupt a tab-separated line unless the writer escapes
    // them and the reader undoes it.
    WidgetRecord tricky;
    tricky.kind = WidgetKind::MultilineTextBox;
    tricky.text = "tab\there\nnew line \\n and a backslash \\";
    tricky.id = "##input\t1";
    tricky.colour = Rgb{255, 0, 16};
    tricky.enabled = false;
    tricky.selected = true;
    tricky.same_line = true;
    // Values such as 0.4246f and 1e-3f must come back as the identical float, so the written
    // numbers have to round-trip exactly, not only to a few digits.
    tricky.value = 0.4246f;
    tricky.rect = WidgetRect{8.5f, 1e-3f, 533.25f, 70.0f};
    tricky.focused = true;
    tricky.caret = 7;
    tricky.selection_start = 2;
    tricky.selection_end = 7;
    // The second line has empty text and zero width, so an empty field inside a line must survive
    // too.
    tricky.lines = {{"tab\there", {12.0f, 3.5f, 40.25f, 13.0f}, {}},
                    {"", {12.0f, 16.5f, 0.0f, 13.0f}, {}}};
    widgets.push_back(tricky);
    // A default record with empty text checks that an empty text field is kept as a field and not
    // lost.
    WidgetRecord empty_text;
    empty_text.kind = WidgetKind::Label;
    widgets.push_back(empty_text);

    // The assert stops the test before back is dereferenced if the text failed to parse.
    const auto back = widget_records_from_text(widget_records_to_text(widgets));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), widgets.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_TRUE(same((*back)[i], widgets[i])) << "widget " << i;
    }
}

TEST(WidgetRecordText, EmptyFrameIsEmptyText) {
    EXPECT_EQ(widget_records_to_text({}), "");
    const auto back = widget_records_from_text("");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->empty());
}

TEST(WidgetRecordText, RejectsTextInAnotherForm) {
    // A well-formed line has 16 tab-separated fields: the fifth is "-" or an rrggbb colour, and
    // the sixth is the value. Each row breaks exactly one rule: one field too many, four or six
    // too few, an unknown kind, a flag of 2, a colour name, a non-number value, a backslash left
    // before the tab, or the unknown escape \q.
    const char* const bad[] = {
        "label\t1\t0\t0\t-\t0\t1\t2\t3\t4\t\tone field too many\t0\t-1\t-1\t-1\textra\n",
        "label\t1\t0\t0\t-\t0\t1\t2\t3\t4\t\tmissing the focus and caret\n",
        "label\t1\t0\t0\t-\t0\t1\t2\t3\t4\n",                                // too few fields
        "gadget\t1\t0\t0\t-\t0\t1\t2\t3\t4\t\ttext\t0\t-1\t-1\t-1\n",        // unknown kind
        "label\t2\t0\t0\t-\t0\t1\t2\t3\t4\t\ttext\t0\t-1\t-1\t-1\n",         // flag not 0/1
        "label\t1\t0\t0\tred\t0\t1\t2\t3\t4\t\ttext\t0\t-1\t-1\t-1\n",       // colour not rrggbb
        "label\t1\t0\t0\t-\tx\t1\t2\t3\t4\t\ttext\t0\t-1\t-1\t-1\n",         // value not a number
        "label\t1\t0\t0\t-\t0\t1\t2\t3\t4\t\ttrailing \\\t0\t-1\t-1\t-1\n",  // dangling escape
        "label\t1\t0\t0\t-\t0\t1\t2\t3\t4\t\tbad \\q escape\t0\t-1\t-1\t-1\n",
    };
    // Each bad line is passed alone, so one defect must be enough for the whole parse to fail.
    for (const char* text : bad) {
        EXPECT_FALSE(widget_records_from_text(text)) << text;
    }
}

}  // namespace
}  // namespace hashgen
