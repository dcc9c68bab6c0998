#pragma once

// Checks on the widget record of a frame: the drawn sequence and the gaps
// that its spaces leave.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "widgets/ui.hpp"

namespace hashgen::test_support {

struct ExpectedWidget {
    WidgetKind kind;
    std::string text;
    std::optional<Rgb> colour = std::nullopt;
    bool same_line = false;
    float value = 0.0f;  // compared for spaces (size) and multi-line boxes (lines)
};

// The widgets of the current screen: after the separator under the mode tabs
// (and any lock notice beside them), before the separator above the status line.
std::vector<WidgetRecord> screen_widgets(const WidgetRecordList& frame);

// The `count` widgets of the frame from index `first` on; a failure and an
// empty list when the frame ends before them.
std::span<const WidgetRecord> widgets_at(const WidgetRecordList& frame, std::size_t first,
                                         std::size_t count);

// The rectangle a widget takes in the layout. Selectables report a rectangle
// widened by half the item spacing on every side, and a separator's line is
// drawn one point thick but takes no height.
WidgetRect layout_rect(const WidgetRecord& widget);

// Kind, text, colour, row placement and value, widget by widget, and the count.
void expect_sequence(std::span<const WidgetRecord> actual,
                     const std::vector<ExpectedWidget>& expected);

// Every vertical space of h leaves h + ItemSpacing.y between the lowest edge
// drawn before it and the top of the row after it; every space of w along a
// row leaves w + ItemSpacing.x between its neighbours.
void expect_spaces_take_their_size(const WidgetRecordList& frame);

}  // namespace hashgen::test_support
