#pragma once

// A line-per-widget text form of a frame's widget record, written by the
// window probe and read back by the real-window tests.

#include <optional>
#include <string>
#include <string_view>

#include "widgets/ui.hpp"

namespace hashgen {

std::string widget_kind_name(WidgetKind kind);
std::optional<WidgetKind> widget_kind_from_name(std::string_view name);

// One line per widget: kind, enabled, selected, same_line, colour (rrggbb or
// -), value, x, y, width, height, id, text, focused, caret, selection start
// and end, then x, y, width, height and text of each line a text box drew;
// tab-separated, with tab, line feed and backslash in texts escaped.
std::string widget_records_to_text(const WidgetRecordList& widgets);

// nullopt when the text is not in that form.
std::optional<WidgetRecordList> widget_records_from_text(std::string_view text);

}  // namespace hashgen
