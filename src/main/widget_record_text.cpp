/*
 * Converts a frame's widget records to tab-separated lines and back. widget_records_to_text writes
 * each record field by field, escaping texts with append_escaped. widget_records_from_text splits
 * on line feeds and hands each nonempty line to parse_line, which splits on tabs and checks every
 * field with the unescape and parse helpers. The kind names table is the one mapping both
 * directions share, so a kind missing from it is written as "unknown" and cannot be read back.
 */
#include "main/widget_record_text.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace hashgen {

namespace {

// One entry per kind; both lookups scan it in order and stop at the first match.
constexpr std::array<std::pair<WidgetKind, std::string_view>, 10> kKindNames = {{
    {WidgetKind::Heading, "heading"},
    {WidgetKind::Label, "label"},
    {WidgetKind::Separator, "separator"},
    {WidgetKind::Space, "space"},
    {WidgetKind::Button, "button"},
    {WidgetKind::Selectable, "selectable"},
    {WidgetKind::TextBox, "text_box"},
    {WidgetKind::MultilineTextBox, "multiline_text_box"},
    {WidgetKind::ProgressBar, "progress_bar"},
    {WidgetKind::Spinner, "spinner"},
}};

// The fixed fields of a line, kind through selection end; any further fields come in groups of
// kLineFieldCount.
constexpr std::size_t kFieldCount = 16;
constexpr std::size_t kLineFieldCount = 5;  // each line drawn in a text box

// Only backslash, tab and line feed are escaped, the characters that would clash with the field
// and line separators; a tab between a and b becomes a, backslash, t, b.
void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

// Inverse of append_escaped: nullopt for a trailing lone backslash or any escape other than
// backslash, t and n, so only text in the written form is accepted.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Moves past the backslash to the escaped character; reaching the end means the backslash
        // was the last character.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Without a format, to_chars gives the shortest text that reads back as the same float, so
// parse_float recovers the value exactly.
std::string format_float(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::optional<float> parse_float(std::string_view text) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters fail as well as unparsable text, so "1.5x" is rejected rather than read
    // as 1.5.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Only the exact strings 1 and 0 count; "01" or "true" fail.
std::optional<bool> parse_flag(std::string_view text) {
    if (text == "1") {
        return true;
    }
    if (text == "0") {
        return false;
    }
    return std::nullopt;
}

// "-" for no colour, otherwise rrggbb; false when neither.
bool parse_colour(std::string_view text, std::optional<Rgb>& colour) {
    // Cleared first so that a failed parse leaves no colour behind.
    colour.reset();
    if (text == "-") {
        return true;
    }
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The size check is what demands exactly six digits; from_chars alone would accept "fff" as
    // 0x000fff.
    if (text.size() != 6 || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    // Each cast keeps the low byte of its shift: for "ff8000", value >> 16 is 0xff, value >> 8 is
    // 0xff80 which keeps 0x80, and value keeps 0x00, giving 255, 128, 0.
    colour = Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value)};
    return true;
}

// Empty parts are kept, so the part count is always one more than the number of separators; the
// views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<WidgetRecord> parse_line(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < kFieldCount || (fields.size() - kFieldCount) % kLineFieldCount != 0) {
        return std::nullopt;
    }
    WidgetRecord widget;
    const auto kind = widget_kind_from_name(fields[0]);
    const auto enabled = parse_flag(fields[1]);
    const auto selected = parse_flag(fields[2]);
    const auto same_line = parse_flag(fields[3]);
    const bool colour_ok = parse_colour(fields[4], widget.colour);
    const auto value = parse_float(fields[5]);
    const auto x = parse_float(fields[6]);
    const auto y = parse_float(fields[7]);
    const auto width = parse_float(fields[8]);
    const auto height = parse_float(fields[9]);
    auto id = unescape(fields[10]);
    auto text = unescape(fields[11]);
    // The record's fields are set only after all twelve leading fields parse.
    if (!kind || !enabled || !selected || !same_line || !colour_ok || !value || !x || !y ||
        !width || !height || !id || !text) {
        return std::nullopt;
    }
    widget.kind = *kind;
    widget.enabled = *enabled;
    widget.selected = *selected;
    widget.same_line = *same_line;
    widget.value = *value;
    widget.rect = WidgetRect{*x, *y, *width, *height};
    widget.id = std::move(*id);
    widget.text = std::move(*text);
    const auto focused = parse_flag(fields[12]);
    const auto caret = parse_float(fields[13]);
    const auto selection_start = parse_float(fields[14]);
    const auto selection_end = parse_float(fields[15]);
    if (!focused || !caret || !selection_start || !selection_end) {
        return std::nullopt;
    }
    widget.focused = *focused;
    // Caret and selection are written as integers but read with parse_float and then cast, so "3"
    // gives 3 and "3.7" is truncated to 3.
    widget.caret = static_cast<int>(*caret);
    widget.selection_start = static_cast<int>(*selection_start);
    widget.selection_end = static_cast<int>(*selection_end);
    // Each group of five is the x, y, width, height and text of one line the box drew, appended in
    // the order written.
    for (std::size_t at = kFieldCount; at < fields.size(); at += kLineFieldCount) {
        const auto line_x = parse_float(fields[at]);
        const auto line_y = parse_float(fields[at + 1]);
        const auto line_width = parse_float(fields[at + 2]);
        const auto line_height = parse_float(fields[at + 3]);
        auto line_text = unescape(fields[at + 4]);
        if (!line_x || !line_y || !line_width || !line_height || !line_text) {
            return std::nullopt;
        }
        WidgetLine& drawn = widget.lines.emplace_back();
        drawn.text = std::move(*line_text);
        drawn.rect = {*line_x, *line_y, *line_width, *line_height};
    }
    return widget;
}

}  // namespace

std::string widget_kind_name(WidgetKind kind) {
    for (const auto& [known, name] : kKindNames) {
        if (known == kind) {
            return std::string(name);
        }
    }
    return "unknown";
}

std::optional<WidgetKind> widget_kind_from_name(std::string_view name) {
    for (const auto& [kind, known] : kKindNames) {
        if (known == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// Field order here must match parse_line exactly; each record ends with a line feed, so an empty
// list gives an empty string.
std::string widget_records_to_text(const WidgetRecordList& widgets) {
    std::string out;
    for (const WidgetRecord& widget : widgets) {
        out += widget_kind_name(widget.kind);
        for (const bool flag : {widget.enabled, widget.selected, widget.same_line}) {
            out += flag ? "\t1" : "\t0";
        }
        out += '\t';
        if (widget.colour) {
            // Room for the six hex digits and the NUL that snprintf writes.
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "%02x%02x%02x", widget.colour->r,
                          widget.colour->g, widget.colour->b);
            out += hex.data();
        } else {
            out += '-';
        }
        for (const float number :
             {widget.value, widget.rect.x, widget.rect.y, widget.rect.width, widget.rect.height}) {
            out += '\t';
            out += format_float(number);
        }
        out += '\t';
        append_escaped(out, widget.id);
        out += '\t';
        append_escaped(out, widget.text);
        // focused follows the texts, matching field 12 in parse_line.
        out += widget.focused ? "\t1" : "\t0";
        for (const int number : {widget.caret, widget.selection_start, widget.selection_end}) {
            out += '\t';
            out += std::to_string(number);
        }
        for (const WidgetLine& line : widget.lines) {
            for (const float number :
                 {line.rect.x, line.rect.y, line.rect.width, line.rect.height}) {
                out += '\t';
                out += format_float(number);
            }
            out += '\t';
            append_escaped(out, line.text);
        }
        out += '\n';
    }
    return out;
}

std::optional<WidgetRecordList> widget_records_from_text(std::string_view text) {
    WidgetRecordList widgets;
    // Blank lines, including the one after the final line feed, are skipped, so an empty text
    // gives an empty list rather than nullopt.
    for (std::string_view line : split(text, '\n')) {
        if (line.empty()) {
            continue;
        }
        auto widget = parse_line(line);
        if (!widget) {
            // One bad line discards every record already read.
            return std::nullopt;
        }
        widgets.push_back(std::move(*widget));
    }
    return widgets;
}

}  // namespace hashgen
