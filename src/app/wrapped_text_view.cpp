/*
 * Draws a read-only, soft-wrapped view of a text box and hands the box to the toolkit's editor
 * when it is activated. draw finds the cached WrapLayout for the box's id, lays the text out again
 * only when something changed, then draws just the visible lines inside a child window. When the
 * id is active, activated by navigation, or has a click's cursor pending, draw returns false
 * without drawing; after_editor then places the editor's cursor at the clicked character. Text
 * with a line over kMaxEditableLineBytes keeps no pending cursor.
 */
#include "app/wrapped_text_view.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "app/text_wrap.hpp"
#include "app/wrap_layout_store.hpp"

namespace hashgen {

namespace {

std::size_t longest_line(std::string_view text) {
    std::size_t longest = 0;
    std::size_t start = 0;
    // <= so that empty text, or text ending in a feed, still measures its last empty line; start
    // then passes the size and the loop ends.
    while (start <= text.size()) {
        const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t end =
            feed == nullptr
                ? text.size()
                : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

bool same_text(const WrapLayout& layout, std::string_view text) {
    // Sizes are compared first, and memcmp is skipped on empty text, whose data pointer may be
    // null.
    return layout.text.size() == text.size() &&
           (text.empty() || std::memcmp(layout.text.data(), text.data(), text.size()) == 0);
}

std::size_t visible_line_count(ImVec2 frame_size, const ImGuiStyle& style, float line_height) {
    const float inner = frame_size.y - 2.0f * style.FramePadding.y;
    // At least one line even when the box is shorter than one; e.g. height 100, padding 4 and font
    // 13 give floor(92/13) = 7.
    return static_cast<std::size_t>(std::max(1.0f, std::floor(inner / line_height)));
}

// Lays the text out again when it, the font or the box changed since the
// last frame; otherwise costs one comparison of the text.
void refresh(WrapLayout& layout, std::string_view text, ImVec2 frame_size) {
    ImGuiContext& g = *GImGui;
    const ImFont* font = g.Font;
    // The glyph count is compared too, so glyphs added to the same font at the same size still
    // force a new layout.
    if (same_text(layout, text) && layout.font == font && layout.font_size == g.FontSize &&
        layout.glyph_count == font->Glyphs.Size && layout.frame_size.x == frame_size.x &&
        layout.frame_size.y == frame_size.y) {
        return;
    }
    const ImGuiStyle& style = g.Style;
    const TextMetrics metrics(*font, g.FontSize);
    const float width = frame_size.x - 2.0f * style.FramePadding.x;
    const std::size_t visible = visible_line_count(frame_size, style, g.FontSize);
    // Without a scrollbar first; a text taller than the box is laid out again
    // beside one.
    layout.line_starts = wrap_line_starts(metrics, text, width, visible + 1);
    layout.scrollbar = layout.line_starts.size() > visible;
    if (layout.scrollbar) {
        // The scrollbar takes its width from the text area, so lines may break earlier and the
        // whole text is wrapped again.
        layout.line_starts = wrap_line_starts(metrics, text, width - style.ScrollbarSize,
                                              std::numeric_limits<std::size_t>::max());
    }
    layout.longest_line = longest_line(text);
    layout.text.assign(text);
    layout.font = font;
    layout.font_size = g.FontSize;
    layout.glyph_count = font->Glyphs.Size;
    layout.frame_size = frame_size;
}

}  // namespace

WrappedTextView::WrappedTextView(const char* label, ImVec2 size) : label_(label), size_(size) {}

bool WrappedTextView::draw(std::string_view text, std::vector<WidgetLine>* lines) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return true;
    }
    id_ = window->GetID(label_);
    WrapLayout& layout = wrap_layout_of(id_);
    // Recorded before any early return, so the layout counts as drawn even while the editor has
    // the box.
    layout.drawn_frame = g.FrameCount;
    if (g.ActiveId == id_) {
        return false;  // being edited
    }
    const ImGuiStyle& style = g.Style;
    const ImVec2 frame_size = ImGui::CalcItemSize(size_, ImGui::CalcItemWidth(),
                                                  8.0f * g.FontSize + 2.0f * style.FramePadding.y);
    refresh(layout, text, frame_size);
    const bool editable = layout.longest_line <= kMaxEditableLineBytes;
    if (!editable) {
        // A pending cursor is dropped once a line is too long to edit, so the box stays in this
        // view.
        layout.pending_cursor.reset();
    }
    // Navigation or a Tab stop activating this id, or a click from the last frame, hands the box
    // to the editor.
    const bool handed_over = g.NavActivateInputId == id_ || g.NavActivateId == id_;
    if (editable && (layout.pending_cursor || handed_over)) {
        return false;
    }

    ImGui::BeginGroup();
    const ImVec2 origin = window->DC.CursorPos;
    const ImRect frame_bb(origin, ImVec2(origin.x + frame_size.x, origin.y + frame_size.y));
    // Reserves the whole frame in the parent's layout; the cursor is moved back afterwards so the
    // child window covers the same rectangle.
    ImGui::ItemSize(frame_bb, style.FramePadding.y);
    // Inputable: Tab stops here, and the toolkit then activates this id.
    if (!ImGui::ItemAdd(frame_bb, id_, &frame_bb, ImGuiItemFlags_Inputable)) {
        ImGui::EndGroup();
        return true;
    }
    window->DC.CursorPos = origin;

    // The look of the editor's own frame.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.FrameRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.FrameBorderSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const std::string child_label = std::string(label_) + "/wrapped";
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoMove | (layout.scrollbar ? ImGuiWindowFlags_AlwaysVerticalScrollbar
                                                    : ImGuiWindowFlags_NoScrollbar);
    const bool visible = ImGui::BeginChildEx(
        child_label.c_str(), window->GetID(child_label.c_str()), frame_size, true, flags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    if (visible) {
        ImGuiWindow* child = ImGui::GetCurrentWindow();
        const float line_height = g.FontSize;
        const std::size_t line_count = layout.line_starts.size();
        const ImVec2 text_origin(child->DC.CursorPos.x + style.FramePadding.x,
                                 child->DC.CursorPos.y + style.FramePadding.y);
        // The content's height gives the scrollbar its range.
        ImGui::Dummy(ImVec2(
            1.0f, static_cast<float>(line_count) * line_height + 2.0f * style.FramePadding.y));

        const float scroll = child->Scroll.y;
        // The first line at or above the scroll position; e.g. scroll 100, padding 4 and line
        // height 13 give floor(96/13) = 7.
        const std::size_t first = static_cast<std::size_t>(
            std::max(0.0f, std::floor((scroll - style.FramePadding.y) / line_height)));
        // Two spare lines cover lines partly shown at the top and at the bottom.
        const std::size_t shown = visible_line_count(frame_size, style, line_height) + 2;
        const std::size_t last = std::min(line_count, first + shown);
        ImDrawList* draw_list = child->DrawList;
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
        for (std::size_t line = first; line < last; ++line) {
            const std::string_view part = visual_line(text, layout.line_starts, line);
            const ImVec2 at(text_origin.x, text_origin.y + static_cast<float>(line) * line_height);
            if (!part.empty()) {
                draw_list->AddText(g.Font, g.FontSize, at, colour, part.data(),
                                   part.data() + part.size());
            }
            // Each drawn line goes out with its text and a rectangle relative to the outer window,
            // its width summed from the same advances used for wrapping.
            if (lines != nullptr) {
                const TextMetrics metrics(*g.Font, g.FontSize);
                float width = 0.0f;
                for (std::size_t i = 0; i < part.size();) {
                    float advance = 0.0f;
                    i += metrics.next(part.data() + i, part.data() + part.size(), advance);
                    width += advance;
                }
                lines->push_back(
                    {std::string(part),
                     {at.x - window->Pos.x, at.y - window->Pos.y, width, line_height}});
            }
        }

        if (ImGui::ItemHoverable(frame_bb, id_)) {
            g.MouseCursor = ImGuiMouseCursor_TextInput;
            if (editable && g.IO.MouseClicked[0]) {
                const float y = g.IO.MousePos.y - text_origin.y;
                // The click picks the visual line under the mouse, clamped to the first and the
                // last line; line_starts always holds at least one.
                const std::size_t line = static_cast<std::size_t>(std::clamp(
                    std::floor(y / line_height), 0.0f, static_cast<float>(line_count - 1)));
                const std::string_view part = visual_line(text, layout.line_starts, line);
                // The byte offset in the whole text: the line's start plus the nearest offset
                // inside the line.
                const std::size_t offset = layout.line_starts[line] +
                                           offset_in_line(TextMetrics(*g.Font, g.FontSize), part,
                                                          g.IO.MousePos.x - text_origin.x);
                // The editor counts characters as the toolkit decodes them.
                layout.pending_cursor = ImTextCountCharsFromUtf8(text.data(), text.data() + offset);
                // Asks the toolkit to activate this id next frame, preferring text input; the
                // pending cursor then makes draw return false so the editor takes over.
                g.NavNextActivateId = id_;
                g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
            }
        }
    }
    ImGui::EndChild();
    ImGui::EndGroup();
    return true;
}

void WrappedTextView::after_editor() {
    WrapLayout& layout = wrap_layout_of(id_);
    // Taken whatever happens next, so a cursor is applied at most once.
    const std::optional<int> cursor = std::exchange(layout.pending_cursor, std::nullopt);
    ImGuiInputTextState* state = ImGui::GetInputTextState(id_);
    // Applied only when the editor is active for this id and has state; otherwise the click is
    // forgotten.
    if (!cursor || ImGui::GetActiveID() != id_ || state == nullptr) {
        return;
    }
    // Clamped to the editor's length in characters, in case its text is shorter than the counted
    // offset.
    const int at = std::min(*cursor, state->CurLenW);
    // Cursor and an empty selection at the click, with no preferred column, so vertical moves
    // start from here.
    state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = at;
    state->Stb.has_preferred_x = 0;
    state->CursorFollow = true;
    state->CursorAnimReset();
    // The button is still down: moving it before the release must not select
    // from the editor's idea of where the click was.
    state->SelectedAllMouseLock = ImGui::GetIO().MouseDown[0];
}

}  // namespace hashgen
