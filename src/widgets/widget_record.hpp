#pragma once

// What a frame drew, widget by widget: kind, text, colour, state and
// rectangle. The widget layer appends to it when asked, so tests and the
// window probe can see a frame without its pixels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hashgen {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};

enum class WidgetKind {
    Heading,
    Label,
    Separator,
    Space,  // vertical space (value = height) or horizontal space in a row (value = width)
    Button,
    Selectable,
    TextBox,           // single line; text = the field's contents after the frame
    MultilineTextBox,  // text = the field's contents after the frame
    ProgressBar,       // value = fraction drawn, text = overlay
    Spinner,
};

// What a widget is for, where its kind alone does not tell: a selectable can
// be a mode tab or one of a set of choices; a label can be the status line
// or an outcome, which a screen reader announces when it changes.
enum class WidgetRole {
    Plain,
    Tab,         // one of a row of tabs; selected = the tab shown
    Choice,      // one of a set of exclusive choices; selected = the one chosen
    StatusLine,  // the status line: text = the current status
    Outcome,     // the result of an action the user waits for (a compare's verdict)
};

struct WidgetRect {
    float x = 0, y = 0, width = 0, height = 0;  // window coordinates, pixels
};

// One character drawn on a line of a text box.
struct WidgetGlyph {
    std::size_t offset = 0;  // of its first byte in the box's field
    float x = 0, width = 0;  // window coordinates, pixels
};

// A line of text drawn inside a widget.
struct WidgetLine {
    std::string text;
    WidgetRect rect;
    // Text boxes: each character drawn, for a screen reader's or a
    // magnifier's character extents.
    std::vector<WidgetGlyph> glyphs;
};

// One edit of a text box's text, in characters, as a screen reader is told
// of it: `removed` characters at `offset` gave way to `inserted` ones. The
// texts are given when short, else left empty.
struct CharEdit {
    std::uint64_t version = 0;  // the text's version it made
    long offset = 0;
    long removed = 0;
    long inserted = 0;
    std::string removed_text;
    std::string inserted_text;
    friend bool operator==(const CharEdit&, const CharEdit&) = default;
};

struct WidgetRecord {
    WidgetKind kind = WidgetKind::Label;
    std::string text;  // caption, label text, box contents or bar overlay
    std::string id;    // text boxes: the id they were drawn with
    // Names the widget from frame to frame: the text box's id, a key the
    // screen gave, or the caption with its occurrence ("Copy", "Copy#1").
    std::string key;
    WidgetRole role = WidgetRole::Plain;
    std::optional<Rgb> colour;  // only when drawn in a named colour
    bool enabled = true;
    bool selected = false;
    bool same_line = false;  // placed on the row of the previous widget
    float value = 0.0f;
    WidgetRect rect;
    // Multi-line boxes not being edited: the wrapped lines in sight.
    std::vector<WidgetLine> lines;
    // Interactive widgets: it has the keyboard focus.
    bool focused = false;
    // Text boxes: the string the box edits, not a copy. It is read and set
    // after the frame too (a screen reader's request), so it must outlive
    // the record: the program's fields live in its state for the whole run.
    // When the record is asked to refer to fields, text stays empty.
    std::string* field = nullptr;
    // Text boxes: the toolkit's id of the box, which its memory is kept by,
    // so that a screen reader can move its caret between frames.
    unsigned int box_id = 0;
    // Text boxes being edited: caret and selection, in characters.
    int caret = -1;
    int selection_start = -1;
    int selection_end = -1;
    // Text boxes: the version of the field's text after the frame (0: not
    // told), and, with `edits_known`, the edits that made it from version
    // `edits_from`, in order, each against the text the one before left.
    // A reader that saw the text at a version from `edits_from` on takes the
    // edits of later versions; one that saw an older version (the text was
    // written from outside the box since, or replaced whole) compares the
    // text with what it kept.
    std::uint64_t text_version = 0;
    std::uint64_t edits_from = 0;
    bool edits_known = false;
    std::vector<CharEdit> edits;
};

using WidgetRecordList = std::vector<WidgetRecord>;

}  // namespace hashgen
