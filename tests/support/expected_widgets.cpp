/*
 * Compares recorded ImGui frames with the expected screens and reports any difference through
 * gtest. A frame is cut to its screen or to an index range, then compared in order with expected
 * kinds, texts, colours and row placement. Spaces are measured against the laid-out edges of their
 * neighbours. Bad ranges or missing markers fail the test and give an empty range, so nothing is
 * read past the frame.
 */
#include "support/expected_widgets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hashgen::test_support {

namespace {

float bottom(const WidgetRecord& widget) {
    const WidgetRect rect = layout_rect(widget);
    return rect.y + rect.height;
}

float right(const WidgetRecord& widget) {
    const WidgetRect rect = layout_rect(widget);
    return rect.x + rect.width;
}

// Comparing these names rather than enum values makes a mismatch print readably; "?" covers any
// value outside the listed kinds.
std::string describe(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Heading:
            return "heading";
        case WidgetKind::Label:
            return "label";
        case WidgetKind::Separator:
            return "separator";
        case WidgetKind::Space:
            return "space";
        case WidgetKind::Button:
            return "button";
        case WidgetKind::Selectable:
            return "selectable";
        case WidgetKind::TextBox:
            return "text box";
        case WidgetKind::MultilineTextBox:
            return "multi-line text box";
        case WidgetKind::ProgressBar:
            return "progress bar";
        case WidgetKind::Spinner:
            return "spinner";
    }
    return "?";
}

}  // namespace

// A separator counts as zero height. A selectable loses the item spacing around it, with half
// taken from each side, rounded down at the top left. For example, with spacing (8, 4), a box (0,
// 0, 100, 20) becomes (4, 2, 92, 16).
WidgetRect layout_rect(const WidgetRecord& widget) {
    WidgetRect rect = widget.rect;
    if (widget.kind == WidgetKind::Separator) {
        rect.height = 0.0f;
    } else if (widget.kind == WidgetKind::Selectable) {
        const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
        rect.x += std::floor(spacing.x * 0.5f);
        rect.y += std::floor(spacing.y * 0.5f);
        rect.width -= spacing.x;
        rect.height -= spacing.y;
    }
    return rect;
}

// Without a "Settings" selectable, tabs_end and first are both the end, and that is reported as a
// failure.
std::vector<WidgetRecord> screen_widgets(const WidgetRecordList& frame) {
    const auto tabs_end = std::find_if(frame.begin(), frame.end(), [](const WidgetRecord& widget) {
        return widget.kind == WidgetKind::Selectable && widget.text == "Settings";
    });
    const auto first = std::find_if(tabs_end, frame.end(), [](const WidgetRecord& widget) {
        return widget.kind == WidgetKind::Separator;
    });
    // The frame ends with the separator, "Status:" and the status text.
    if (first == frame.end() || frame.size() < 3 ||
        static_cast<std::size_t>(first - frame.begin()) + 1 > frame.size() - 3) {
        ADD_FAILURE() << "no screen between the mode tabs and the status line";
        return {};
    }
    // For example, ten widgets with the separator at index 5 give indexes 6 and 7. A separator at
    // 7 fails the check above, since 8 > 7. The size < 3 test comes first, so size - 3 cannot
    // wrap.
    return {first + 1, frame.end() - 3};
}

std::span<const WidgetRecord> widgets_at(const WidgetRecordList& frame, std::size_t first,
                                         std::size_t count) {
    // Written as count > size - first so that first + count cannot overflow. first == size with
    // count 0 gives an empty span without failing.
    if (first > frame.size() || count > frame.size() - first) {
        ADD_FAILURE() << "the frame has " << frame.size() << " widgets, not " << count
                      << " from index " << first;
        return {};
    }
    return std::span<const WidgetRecord>(frame).subspan(first, count);
}

void expect_sequence(std::span<const WidgetRecord> actual,
                     const std::vector<ExpectedWidget>& expected) {
    // Only the common prefix is compared, so a length mismatch is reported once, by the check
    // after the loop.
    const std::size_t count = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < count; ++i) {
        const WidgetRecord& got = actual[i];
        const ExpectedWidget& want = expected[i];
        SCOPED_TRACE("widget " + std::to_string(i) + ": " + describe(want.kind) + " \"" +
                     want.text + "\"");
        EXPECT_EQ(describe(got.kind), describe(want.kind)) << "text \"" << got.text << "\"";
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.colour, want.colour);
        EXPECT_EQ(got.same_line, want.same_line);
        // value is compared only for spaces and multi-line text boxes.
        if (want.kind == WidgetKind::Space || want.kind == WidgetKind::MultilineTextBox) {
            EXPECT_FLOAT_EQ(got.value, want.value);
        }
    }
    EXPECT_EQ(actual.size(), expected.size()) << "number of widgets";
}

// The first and last widgets are skipped, since a space needs a neighbour on each side. On a row,
// the gap from the previous widget's right edge must be value + ItemSpacing.x. For example, value
// 10 and spacing 8 need a gap of 18.
void expect_spaces_take_their_size(const WidgetRecordList& frame) {
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        const WidgetRecord& space = frame[i];
        if (space.kind != WidgetKind::Space) {
            continue;
        }
        SCOPED_TRACE("space of " + std::to_string(space.value) + " at widget " + std::to_string(i));
        if (space.same_line) {
            EXPECT_FLOAT_EQ(layout_rect(frame[i + 1]).x - right(frame[i - 1]),
                            space.value + spacing.x);
            continue;
        }
        // above is the lowest bottom of any earlier widget. below is the highest top of the next
        // widget and the widgets on its row, and below - above must equal value + ItemSpacing.y.
        float above = 0.0f;
        for (std::size_t j = 0; j < i; ++j) {
            above = std::max(above, bottom(frame[j]));
        }
        // A row's top is its highest widget: labels may sit lower on a row
        // aligned to framed widgets.
        float below = layout_rect(frame[i + 1]).y;
        for (std::size_t j = i + 2; j < frame.size() && frame[j].same_line; ++j) {
            below = std::min(below, layout_rect(frame[j]).y);
        }
        EXPECT_FLOAT_EQ(below - above, space.value + spacing.y);
    }
}

}  // namespace hashgen::test_support
