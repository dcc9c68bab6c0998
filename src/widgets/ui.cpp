#include "widgets/ui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "widgets/glyph_painter.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/shaped_label.hpp"
#include "widgets/text_box/text_box.hpp"

namespace hashgen {

namespace {

ImU32 to_imgui_colour(Rgb colour) {
    return IM_COL32(colour.r, colour.g, colour.b, 255);
}

// A null view (an empty std::string_view{}) would make ImGui measure a null
// C string; every empty text is drawn as "".
void draw_text(std::string_view text) {
    if (text.empty()) {
        ImGui::TextUnformatted("");
    } else {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
    }
}

// ImGui's clock wrapped into [0, period) as a float, for animations.
float animation_phase(double period_seconds) {
    return static_cast<float>(std::fmod(ImGui::GetTime(), period_seconds) / period_seconds);
}

// A soft light band that sweeps across the bar, so a bar whose fill has not
// moved for a while still shows that work goes on.
void draw_progress_animation(ImVec2 min, ImVec2 max) {
    const float width = max.x - min.x;
    const float band = width * 0.2f;
    const float left = min.x - band + (width + band) * animation_phase(1.5);
    const float centre = left + band * 0.5f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(min, max, true);
    const ImU32 clear = IM_COL32(255, 255, 255, 0);
    const ImU32 light = IM_COL32(255, 255, 255, 60);
    draw->AddRectFilledMultiColor(ImVec2(left, min.y), ImVec2(centre, max.y), clear, light, light,
                                  clear);
    draw->AddRectFilledMultiColor(ImVec2(centre, min.y), ImVec2(left + band, max.y), light, clear,
                                  clear, light);
    draw->PopClipRect();
}

// Spokes around a circle whose brightest spoke turns once per second.
void draw_spinner(ImVec2 min, float size) {
    constexpr int kSpokes = 10;
    const ImVec2 centre(min.x + size * 0.5f, min.y + size * 0.5f);
    const float outer = size * 0.45f;
    const float inner = size * 0.2f;
    const int head = static_cast<int>(animation_phase(1.0) * kSpokes) % kSpokes;
    const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(spoke) /
                            static_cast<float>(kSpokes);
        const int behind = (head - spoke + kSpokes) % kSpokes;
        const float alpha = 1.0f - static_cast<float>(behind) / static_cast<float>(kSpokes);
        const ImVec2 direction(std::cos(angle), std::sin(angle));
        draw->AddLine(ImVec2(centre.x + direction.x * inner, centre.y + direction.y * inner),
                      ImVec2(centre.x + direction.x * outer, centre.y + direction.y * outer),
                      ImGui::GetColorU32(ImVec4(text.x, text.y, text.z, text.w * alpha)),
                      std::max(1.5f, size * 0.08f));
    }
}

// A caption's width in pixels, rounded up to whole points as Dear ImGui
// rounds a text up to whole pixels. Rounded in pixels, each widget of a row
// would gain up to a pixel at any scale, and a row of buttons at scale 2
// would no longer be twice the same row at scale 1.
float caption_width(const std::string& caption, float scale) {
    const char* begin = caption.c_str();
    const char* end = ImGui::FindRenderedTextEnd(begin);
    const float pixels =
        ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, begin, end).x;
    return std::floor(pixels / scale + 0.95f) * scale;
}

}  // namespace

void Ui::place() {
    placed_on_row_ = next_same_line_ || first_in_column_on_row_;
    if (next_same_line_) {
        ImGui::SameLine();
    }
    next_same_line_ = false;
    first_in_column_on_row_ = false;
}

void Ui::record(WidgetKind kind, std::string_view text, std::optional<Rgb> colour, bool enabled,
                bool selected, float value, std::string_view id) {
    const WidgetRole role = std::exchange(next_role_, WidgetRole::Plain);
    std::string key = std::exchange(next_key_, {});
    if (record_ == nullptr) {
        return;
    }
    if (key.empty()) {
        if (!id.empty()) {
            key = std::string(id);
        } else if (kind != WidgetKind::Button && kind != WidgetKind::Selectable) {
            // Buttons and selectables have counted their caption already.
            const std::string counted =
                std::to_string(static_cast<int>(kind)) + ":" + std::string(text);
            key = caption_key(counted, caption_occurrence(counted));
        }
    }
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    WidgetRecord& item = record_->emplace_back();
    item.kind = kind;
    item.text = std::string(text);
    item.id = std::string(id);
    item.key = std::move(key);
    item.role = role;
    item.colour = colour;
    item.enabled = enabled;
    item.selected = selected;
    item.same_line = placed_on_row_;
    item.value = value;
    item.rect = {min.x - origin.x, min.y - origin.y, max.x - min.x, max.y - min.y};
}

void Ui::record_text_box(WidgetKind kind, std::string_view id, std::string& text, float value,
                         const TextBoxOutcome& outcome) {
    const ImGuiID box = ImGui::GetID(("##" + std::string(id)).c_str());
    record(kind, refer_to_fields_ ? std::string_view{} : std::string_view(text), {}, true, false,
           value, id);
    if (record_ == nullptr) {
        return;
    }
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    WidgetRecord& item = record_->back();
    item.field = &text;
    item.box_id = box;
    item.focused = g.ActiveId == box || g.NavId == box;
    item.caret = outcome.caret;
    item.selection_start = outcome.selection_start;
    item.selection_end = outcome.selection_end;
    item.text_version = outcome.text_version;
    item.edits_from = outcome.edits_from;
    item.edits_known = outcome.edits_known;
    item.edits = outcome.edits;
}

std::string Ui::caption_key(std::string_view caption, int occurrence) const {
    std::string key(caption);
    if (occurrence > 0) {
        key += "#" + std::to_string(occurrence);
    }
    return key;
}

bool Ui::keyboard_and_press(bool clicked, const std::string& key, bool enabled) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetItemID();
    if (g.NavActivateInputId == id) {
        // Reached by Tab (or Enter): show the focus ring, as arrow keys do.
        g.NavDisableHighlight = false;
        g.NavDisableMouseHover = true;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)) {
            clicked = true;
        }
    }
    if (!pressed_.empty() && pressed_ == key) {
        clicked = true;
        pressed_.clear();
    }
    if (record_ != nullptr) {
        record_->back().focused = g.NavId == id && id != 0;
    }
    return clicked && enabled;
}

int Ui::caption_occurrence(std::string_view caption) {
    if (counted_frame_ != ImGui::GetFrameCount()) {
        counted_frame_ = ImGui::GetFrameCount();
        caption_counts_.clear();
    }
    const auto known =
        std::find_if(caption_counts_.begin(), caption_counts_.end(),
                     [caption](const auto& entry) { return entry.first == caption; });
    if (known == caption_counts_.end()) {
        caption_counts_.emplace_back(std::string(caption), 1);
        return 0;
    }
    return known->second++;
}

void Ui::note_glyphs(std::string_view text) {
    if (missing_glyphs_ != nullptr) {
        missing_glyphs_->note(text, *ImGui::GetFont());
    }
}

void Ui::heading(std::string_view text) {
    place();
    if (heading_font_ != nullptr) {
        ImGui::PushFont(heading_font_);
    }
    draw_text(text);
    if (heading_font_ != nullptr) {
        ImGui::PopFont();
    }
    record(WidgetKind::Heading, text);
}

void Ui::draw_shaped_text(std::string_view text) {
    const ShapedLabel& shaped = label_shaper_->shape(text);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return;
    }
    // Where and how big the toolkit makes a text item (ImGui::TextEx).
    const float line_height = ImGui::GetTextLineHeight();
    const ImVec2 origin(window->DC.CursorPos.x,
                        window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImVec2 size(
        std::ceil(shaped.width),
        line_height * static_cast<float>(std::max<std::size_t>(shaped.lines.size(), 1)));
    const ImRect box(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    ImGui::ItemSize(size, 0.0f);
    if (!ImGui::ItemAdd(box, 0)) {
        return;
    }
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    float y = origin.y;
    for (const std::vector<PlacedGlyph>& line : shaped.lines) {
        glyph_painter_->draw_line(*window->DrawList, ImVec2(origin.x, y), line, colour);
        y += line_height;
    }
}

void Ui::label(std::string_view text, std::optional<Rgb> colour) {
    place();
    if (colour) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(*colour));
    }
    if (label_shaper_ != nullptr && glyph_painter_ != nullptr && needs_shaping(text)) {
        draw_shaped_text(text);
    } else {
        note_glyphs(text);
        draw_text(text);
    }
    if (colour) {
        ImGui::PopStyleColor();
    }
    record(WidgetKind::Label, text, colour);
}

void Ui::separator() {
    place();
    ImGui::Separator();
    record(WidgetKind::Separator);
}

// ItemSpacing already separates any two widgets; a space of h widens that gap
// by h. The dummy item brings its own ItemSpacing, so it is h - ItemSpacing
// tall (long). The same holds along a row. h is in points, the style (scaled
// with the display) in pixels.
void Ui::space(float height) {
    place();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    ImGui::Dummy(ImVec2(0.0f, std::max(0.0f, height * scale_ - spacing)));
    record(WidgetKind::Space, {}, {}, true, false, height);
}

void Ui::same_line() {
    next_same_line_ = true;
}

void Ui::horizontal_space(float width) {
    next_same_line_ = true;
    place();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ImGui::Dummy(ImVec2(std::max(0.0f, width * scale_ - spacing), 0.0f));
    record(WidgetKind::Space, {}, {}, true, false, width);
    next_same_line_ = true;
}

std::string Ui::begin_pressable(std::string_view caption, bool enabled) {
    place();
    note_glyphs(caption);
    const int occurrence = caption_occurrence(caption);
    if (next_key_.empty()) {
        next_key_ = caption_key(caption, occurrence);
    }
    ImGui::PushID(occurrence);
    ImGui::BeginDisabled(!enabled);
    // A tab stop: Tab and Shift+Tab reach it.
    ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true);
    return next_key_;
}

bool Ui::end_pressable(WidgetKind kind, std::string_view caption, bool enabled, bool selected,
                       bool clicked, const std::string& key) {
    ImGui::PopItemFlag();
    ImGui::EndDisabled();
    record(kind, caption, {}, enabled, selected);
    const bool pressed = keyboard_and_press(clicked, key, enabled);
    ImGui::PopID();
    return pressed;
}

bool Ui::button(std::string_view caption, bool enabled) {
    const bool keyed = !next_key_.empty();
    const std::string key = begin_pressable(caption, enabled);
    const std::string shown(caption);
    // A button given a key stays the same widget when its caption changes.
    const std::string label = keyed ? shown + "###" + key : shown;
    const float width = caption_width(shown, scale_) + 2.0f * ImGui::GetStyle().FramePadding.x;
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(width, 0.0f));
    return end_pressable(WidgetKind::Button, caption, enabled, false, clicked, key);
}

bool Ui::selectable(std::string_view caption, bool selected, bool enabled) {
    const std::string key = begin_pressable(caption, enabled);
    const std::string label(caption);
    // An explicit size keeps the selectable as wide as its text; by default
    // it would reach to the window's right edge and cover the rest of a row.
    const bool clicked =
        ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_None,
                          ImVec2(caption_width(label, scale_), ImGui::GetTextLineHeight()));
    return end_pressable(WidgetKind::Selectable, caption, enabled, selected, clicked, key);
}

void Ui::text_box(std::string_view id, std::string& text) {
    place();
    const std::string label = "##" + std::string(id);
    TextBoxOptions options;
    options.label = label.c_str();
    options.clipboard = clipboard_;
    options.missing = missing_glyphs_;
    options.count_caret = record_ != nullptr;
    options.shaper = line_shaper_;
    options.painter = glyph_painter_;
    const TextBoxOutcome outcome = draw_text_box(options, text);
    wants_more_frames_ = wants_more_frames_ || outcome.wants_more_frames;
    record_text_box(WidgetKind::TextBox, id, text, 0.0f, outcome);
}

void Ui::multiline_text_box(std::string_view id, std::string& text, int visible_lines) {
    place();
    const std::string label = "##" + std::string(id);
    std::vector<WidgetLine> lines;
    TextBoxOptions options;
    options.label = label.c_str();
    options.multiline = true;
    options.visible_lines = visible_lines;
    options.clipboard = clipboard_;
    options.missing = missing_glyphs_;
    options.lines = record_ != nullptr ? &lines : nullptr;
    options.count_caret = record_ != nullptr;
    options.shaper = line_shaper_;
    options.painter = glyph_painter_;
    const TextBoxOutcome outcome = draw_text_box(options, text);
    wants_more_frames_ = wants_more_frames_ || outcome.wants_more_frames;
    record_text_box(WidgetKind::MultilineTextBox, id, text, static_cast<float>(visible_lines),
                    outcome);
    if (record_ != nullptr) {
        record_->back().lines = std::move(lines);
    }
}

void Ui::progress_bar(float fraction, std::string_view overlay, bool animate) {
    place();
    const std::string text(overlay);
    note_glyphs(overlay);
    ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), text.c_str());
    if (animate) {
        draw_progress_animation(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    record(WidgetKind::ProgressBar, overlay, {}, true, false, fraction);
}

void Ui::spinner() {
    place();
    const float size = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(size, size));
    draw_spinner(ImGui::GetItemRectMin(), size);
    record(WidgetKind::Spinner);
}

void Ui::align_row_text_to_frames() {
    ImGui::AlignTextToFramePadding();
}

void Ui::describe_next(WidgetRole role, std::string_view key) {
    next_role_ = role;
    next_key_ = std::string(key);
}

void Ui::begin_column() {
    place();
    ImGui::BeginGroup();
    // The column's first widget sits on the row the column was placed on.
    first_in_column_on_row_ = placed_on_row_;
}

void Ui::end_column() {
    ImGui::EndGroup();
    next_same_line_ = false;
}

void tab_from_focused_widget() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // The toolkit tabs forward from the focused widget only while a text box
    // is being edited; otherwise it starts again at the first tab stop.
    if (g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0 &&
        g.NavTabbingDir == 0 && g.NavId != 0 && g.ActiveId == 0) {
        g.NavTabbingDir = +1;
        g.NavTabbingCounter = -1;
    }
}

}  // namespace hashgen
