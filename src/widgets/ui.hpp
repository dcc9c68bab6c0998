#pragma once

// The widget layer the screens draw through. Each call draws the
// Dear ImGui widget and, when a record is attached, appends what was drawn
// (kind, text, colour, state, rectangle) so tests and the window probe can
// see the frame without pixels.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/widget_record.hpp"

struct ImFont;

namespace hashgen {

class Clipboard;
class GlyphPainter;
class LabelShaper;
class LineShaper;
class MissingGlyphs;
struct TextBoxOutcome;

class Ui {
  public:
    // record may be null: then nothing is recorded. heading_font may be null:
    // headings then use the current font. clipboard serves the text boxes'
    // clipboard shortcuts; without one they do nothing. scale: pixels per
    // point (the display's content scale), for the spaces given in points.
    // missing_glyphs, when not null, collects the characters drawn that the
    // font has no glyph for yet.
    explicit Ui(WidgetRecordList* record = nullptr, ImFont* heading_font = nullptr,
                Clipboard* clipboard = nullptr, float scale = 1.0f,
                MissingGlyphs* missing_glyphs = nullptr)
        : record_(record),
          heading_font_(heading_font),
          clipboard_(clipboard),
          scale_(scale),
          missing_glyphs_(missing_glyphs) {}

    void heading(std::string_view text);
    void label(std::string_view text, std::optional<Rgb> colour = std::nullopt);
    void separator();
    void space(float height);            // vertical space, in points
    void same_line();                    // next widget goes on this row, default spacing
    void horizontal_space(float width);  // points along the current row; next widget on this row
    bool button(std::string_view caption, bool enabled = true);
    bool selectable(std::string_view caption, bool selected, bool enabled = true);
    void text_box(std::string_view id, std::string& text);
    void multiline_text_box(std::string_view id, std::string& text, int visible_lines);
    void progress_bar(float fraction, std::string_view overlay, bool animate);
    void spinner();
    // Lowers the labels of the row about to start to the text line of the
    // framed widgets (text boxes, buttons) on it. Call before its first widget.
    void align_row_text_to_frames();
    void begin_column();  // a vertical group placed as one item of a row
    void end_column();

    // The next widget drawn is recorded with this role and, when not empty,
    // this key instead of one made from its caption.
    void describe_next(WidgetRole role, std::string_view key = {});
    // This frame treats the button or selectable recorded with `key` as
    // clicked, as a mouse click would (a disabled one stays unclicked).
    void press(std::string key) { pressed_ = std::move(key); }
    // Text boxes record a pointer to their field instead of a copy.
    void refer_to_fields() { refer_to_fields_ = true; }
    // Labels whose text needs it are shaped by `shaper` and drawn by glyph
    // through `painter` (both in the body font); without them, every label
    // is drawn one character at a time.
    void shape_labels(LabelShaper& shaper, GlyphPainter& painter) {
        label_shaper_ = &shaper;
        glyph_painter_ = &painter;
    }
    // Text boxes shape the lines that need it with `shaper` and draw them
    // through the painter given to shape_labels().
    void shape_box_lines(LineShaper& shaper) { line_shaper_ = &shaper; }

    // A widget has work left for the next frames (laying out a long text):
    // the frame loop should draw more frames without waiting for input.
    bool wants_more_frames() const { return wants_more_frames_; }

  private:
    // Applies a pending same_line() / horizontal_space() before the next widget.
    void place();
    void record(WidgetKind kind, std::string_view text = {}, std::optional<Rgb> colour = {},
                bool enabled = true, bool selected = false, float value = 0.0f,
                std::string_view id = {});
    void record_text_box(WidgetKind kind, std::string_view id, std::string& text, float value,
                         const TextBoxOutcome& outcome);
    // The key of a button or selectable: its caption and occurrence.
    std::string caption_key(std::string_view caption, int occurrence) const;
    // Buttons and selectables: keyboard focus, Enter, and a press asked for.
    bool keyboard_and_press(bool clicked, const std::string& key, bool enabled);
    // What a button and a selectable do before and after the toolkit draws
    // them: placed, glyphs noted, scoped by their caption's occurrence,
    // disabled when asked and made a tab stop; then recorded and pressed.
    // begin_pressable returns the widget's key.
    std::string begin_pressable(std::string_view caption, bool enabled);
    bool end_pressable(WidgetKind kind, std::string_view caption, bool enabled, bool selected,
                       bool clicked, const std::string& key);
    // Widgets may share a caption ("Copy" twice on one screen): the n-th widget
    // with a caption in a frame gets n as its id scope.
    int caption_occurrence(std::string_view caption);
    void note_glyphs(std::string_view text);
    // Draws a label's text shaped, as the toolkit places a text item.
    void draw_shaped_text(std::string_view text);

    WidgetRecordList* record_;
    ImFont* heading_font_;
    Clipboard* clipboard_;
    float scale_;
    MissingGlyphs* missing_glyphs_;
    LabelShaper* label_shaper_ = nullptr;
    GlyphPainter* glyph_painter_ = nullptr;
    LineShaper* line_shaper_ = nullptr;
    bool next_same_line_ = false;
    bool placed_on_row_ = false;           // what the next record reports as same_line
    bool first_in_column_on_row_ = false;  // set by begin_column for its first widget
    int counted_frame_ = -1;
    bool wants_more_frames_ = false;
    std::vector<std::pair<std::string, int>> caption_counts_;
    WidgetRole next_role_ = WidgetRole::Plain;
    std::string next_key_;
    std::string pressed_;
    bool refer_to_fields_ = false;
};

// Call right after the toolkit's new frame: Tab moves on from the widget that
// has the keyboard focus (a button, tab or choice too), not from the first.
void tab_from_focused_widget();

}  // namespace hashgen
