#include "widgets/text_box/long_line_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>

#include "widgets/missing_glyphs.hpp"

namespace hashgen {

namespace {

// More than any box is wide, even in the narrowest characters.
constexpr std::size_t kShownBytes = 2048;

}  // namespace

void draw_long_line_box(const char* label, std::string_view text, MissingGlyphs* missing) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return;
    }
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    const ImVec2 size(ImGui::CalcItemWidth(), ImGui::GetFrameHeight());
    const ImRect frame(window->DC.CursorPos,
                       ImVec2(window->DC.CursorPos.x + size.x, window->DC.CursorPos.y + size.y));
    ImGui::ItemSize(frame, style.FramePadding.y);
    if (!ImGui::ItemAdd(frame, id)) {
        return;
    }
    ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true,
                       style.FrameRounding);
    // The first line's start: the editor too shows a one-line box's text from
    // its start, and its first line only.
    std::string_view shown = text.substr(0, std::min(text.size(), kShownBytes));
    shown = shown.substr(0, std::min(shown.size(), shown.find('\n')));
    if (missing != nullptr) {
        missing->note(shown, *g.Font);
    }
    const ImVec2 at(frame.Min.x + style.FramePadding.x, frame.Min.y + style.FramePadding.y);
    const ImVec4 clip(frame.Min.x + style.FramePadding.x, frame.Min.y,
                      frame.Max.x - style.FramePadding.x, frame.Max.y);
    if (!shown.empty()) {
        window->DrawList->AddText(g.Font, g.FontSize, at, ImGui::GetColorU32(ImGuiCol_Text),
                                  shown.data(), shown.data() + shown.size(), 0.0f, &clip);
    }
}

}  // namespace hashgen
