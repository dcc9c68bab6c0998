#include "widgets/text_box/wrapped_view.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "widgets/missing_glyphs.hpp"
#include "widgets/text_box/box_memory.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

// About 50 ms of layout on a core of this kind of machine.
constexpr std::size_t kWrapBytesPerFrame = std::size_t{16} << 20;

// Tells texts apart without keeping a copy: eight independent lanes of a
// multiply-rotate chain over 8-byte words (about memory speed). Every step
// is a bijection of its lane, so a change within one word always shows.
std::uint64_t fingerprint(std::string_view text) {
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15u;
    constexpr std::size_t kLanes = 8;
    std::uint64_t lanes[kLanes] = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto mix = [](std::uint64_t lane, std::uint64_t word) {
        return std::rotl((lane ^ word) * kPrime, 31);
    };
    std::size_t at = 0;
    for (; at + kLanes * 8 <= text.size(); at += kLanes * 8) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at + lane * 8, 8);
            lanes[lane] = mix(lanes[lane], word);
        }
    }
    for (std::size_t lane = 0; at < text.size(); at += 8, ++lane) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
        lanes[lane] = mix(lanes[lane], word);
    }
    std::uint64_t combined = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        combined ^= mix(lanes[lane], lane);
    }
    return combined;
}

std::size_t visible_line_count(ImVec2 frame_size, const ImGuiStyle& style, float line_height) {
    const float inner = frame_size.y - 2.0f * style.FramePadding.y;
    return static_cast<std::size_t>(std::max(1.0f, std::floor(inner / line_height)));
}

// Starts the layout anew when the text, the font or the box changed since
// the last frame (noticing that costs one pass over the text for its
// fingerprint), then lays out the next piece if it is not finished. A
// changed text that the box cannot show as it is is made showable first.
void refresh(WrapLayout& layout, std::string& text, ImVec2 frame_size) {
    ImGuiContext& g = *GImGui;
    const ImFont* font = g.Font;
    const TextMetrics metrics(*font, g.FontSize);
    std::uint64_t text_fingerprint = fingerprint(text);
    const bool text_changed =
        layout.text_size != text.size() || layout.text_fingerprint != text_fingerprint;
    if (text_changed && make_showable(text)) {
        text_fingerprint = fingerprint(text);
    }
    const ImGuiStyle& style = g.Style;
    if (text_changed || layout.font != font || layout.font_size != g.FontSize ||
        layout.glyph_count != font->Glyphs.Size ||
        layout.glyph_surface != font->MetricsTotalSurface || layout.frame_size.x != frame_size.x ||
        layout.frame_size.y != frame_size.y) {
        layout.wrap_width = frame_size.x - 2.0f * style.FramePadding.x;
        layout.progress = WrapProgress{};
        layout.scrollbar.reset();
        layout.longest_line = longest_line(text);
        layout.text_size = text.size();
        layout.text_fingerprint = text_fingerprint;
        layout.font = font;
        layout.font_size = g.FontSize;
        layout.glyph_count = font->Glyphs.Size;
        layout.glyph_surface = font->MetricsTotalSurface;
        layout.frame_size = frame_size;
    }
    if (!layout.scrollbar) {
        // Without a scrollbar first, a piece per frame like the rest, until
        // the text is known to be taller than the box (then it is laid out
        // again beside one) or not.
        const std::size_t visible = visible_line_count(frame_size, style, g.FontSize);
        continue_wrap(metrics, text, layout.wrap_width, layout.progress, kWrapBytesPerFrame,
                      visible + 1);
        if (layout.progress.line_starts.size() > visible) {
            layout.scrollbar = true;
            layout.wrap_width -= style.ScrollbarSize;
            layout.progress = WrapProgress{};
            layout.progress.line_starts.reserve(text.size() / 40 + 1);
        } else if (layout.progress.at >= text.size()) {
            layout.scrollbar = false;
        } else {
            return;  // this frame's piece is laid out
        }
    }
    if (layout.progress.at < text.size()) {
        continue_wrap(metrics, text, layout.wrap_width, layout.progress, kWrapBytesPerFrame,
                      std::numeric_limits<std::size_t>::max());
    }
}

// The height of the whole text: while the layout is unfinished, the rest is
// reckoned at the density of what is done.
float content_lines(const WrapLayout& layout) {
    const auto known = static_cast<float>(layout.progress.line_starts.size());
    if (layout.progress.at >= layout.text_size || layout.progress.at == 0) {
        return known;
    }
    const auto left = static_cast<float>(layout.text_size - layout.progress.at);
    return known + left * known / static_cast<float>(layout.progress.at);
}

}  // namespace

WrappedTextView::WrappedTextView(const char* label, ImVec2 size) : label_(label), size_(size) {}

bool WrappedTextView::draw(std::string& text, std::vector<WidgetLine>* lines,
                           MissingGlyphs* missing) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return true;
    }
    id_ = window->GetID(label_);
    BoxMemory& memory = box_memory(id_);
    WrapLayout& layout = memory.layout;
    if (g.ActiveId == id_) {
        return false;  // being edited
    }
    const ImGuiStyle& style = g.Style;
    const ImVec2 frame_size = ImGui::CalcItemSize(size_, ImGui::CalcItemWidth(),
                                                  8.0f * g.FontSize + 2.0f * style.FramePadding.y);
    refresh(layout, text, frame_size);
    const bool editable = layout.longest_line <= kMaxEditableLineBytes;
    if (!editable) {
        memory.pending_cursor.reset();
    }
    const bool handed_over = g.NavActivateInputId == id_ || g.NavActivateId == id_;
    if (editable && (memory.pending_cursor || handed_over)) {
        return false;
    }

    ImGui::BeginGroup();
    const ImVec2 origin = window->DC.CursorPos;
    const ImRect frame_bb(origin, ImVec2(origin.x + frame_size.x, origin.y + frame_size.y));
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
        ImGuiWindowFlags_NoMove |
        (layout.scrollbar.value_or(false) ? ImGuiWindowFlags_AlwaysVerticalScrollbar
                                          : ImGuiWindowFlags_NoScrollbar);
    const bool visible = ImGui::BeginChildEx(
        child_label.c_str(), window->GetID(child_label.c_str()), frame_size, true, flags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    if (visible) {
        ImGuiWindow* child = ImGui::GetCurrentWindow();
        const float line_height = g.FontSize;
        const std::vector<std::size_t>& starts = layout.progress.line_starts;
        const std::size_t line_count = starts.size();
        // What is laid out so far: its last line may go on further.
        const std::string_view known = std::string_view(text).substr(0, layout.progress.at);
        const ImVec2 text_origin(child->DC.CursorPos.x + style.FramePadding.x,
                                 child->DC.CursorPos.y + style.FramePadding.y);
        // The content's height gives the scrollbar its range.
        ImGui::Dummy(
            ImVec2(1.0f, content_lines(layout) * line_height + 2.0f * style.FramePadding.y));

        const float scroll = child->Scroll.y;
        const std::size_t first = static_cast<std::size_t>(
            std::max(0.0f, std::floor((scroll - style.FramePadding.y) / line_height)));
        const std::size_t shown = visible_line_count(frame_size, style, line_height) + 2;
        const std::size_t last = std::min(line_count, first + shown);
        ImDrawList* draw_list = child->DrawList;
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
        const TextMetrics metrics(*g.Font, g.FontSize);
        // From the text's left edge to the child's right edge, where the
        // toolkit clips what is drawn.
        const float shown_width = child->ClipRect.Max.x - text_origin.x;
        for (std::size_t line = first; line < last; ++line) {
            const DrawnPart part =
                drawn_part(metrics, visual_line(known, starts, line), shown_width);
            const ImVec2 at(text_origin.x, text_origin.y + static_cast<float>(line) * line_height);
            if (missing != nullptr) {
                missing->note(part.text, *g.Font);
            }
            if (!part.text.empty()) {
                draw_list->AddText(g.Font, g.FontSize, at, colour, part.text.data(),
                                   part.text.data() + part.text.size());
            }
            if (lines != nullptr) {
                lines->push_back(
                    {std::string(part.text),
                     {at.x - window->Pos.x, at.y - window->Pos.y, part.width, line_height}});
            }
        }

        if (ImGui::ItemHoverable(frame_bb, id_)) {
            g.MouseCursor = ImGuiMouseCursor_TextInput;
            if (editable && g.IO.MouseClicked[0]) {
                const float y = g.IO.MousePos.y - text_origin.y;
                const std::size_t line = static_cast<std::size_t>(std::clamp(
                    std::floor(y / line_height), 0.0f, static_cast<float>(line_count - 1)));
                const std::string_view part = visual_line(known, starts, line);
                const std::size_t offset =
                    starts[line] + offset_in_line(TextMetrics(*g.Font, g.FontSize), part,
                                                  g.IO.MousePos.x - text_origin.x);
                // The editor counts characters as the toolkit decodes them.
                memory.pending_cursor = ImTextCountCharsFromUtf8(text.data(), text.data() + offset);
                g.NavNextActivateId = id_;
                g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
            }
        }
    }
    ImGui::EndChild();
    ImGui::EndGroup();
    layout_pending_ = layout.progress.at < text.size();
    return true;
}

void WrappedTextView::after_editor() {
    place_pending_cursor(id_);
}

}  // namespace hashgen
