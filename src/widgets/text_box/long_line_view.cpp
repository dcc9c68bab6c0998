#include "widgets/text_box/long_line_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "widgets/clipboard.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/text_box/box_memory.hpp"
#include "widgets/text_box/editor.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

// More than any box is wide, even in the narrowest characters.
constexpr std::size_t kShownBytes = 2048;

bool shortcut(ImGuiKey key, ImGuiKeyModFlags mods) {
    return ImGui::GetIO().KeyMods == mods && ImGui::IsKeyPressedMap(key, true);
}

// What was typed this frame, with the editor's rules for a one-line box: no
// control characters, no DEL, a lone surrogate as U+FFFD.
std::string typed_text() {
    ImGuiIO& io = ImGui::GetIO();
    std::string text;
    if (io.KeyCtrl && !io.KeyAlt) {
        return text;  // as the editor: shortcuts type nothing
    }
    for (const ImWchar c : io.InputQueueCharacters) {
        if (c < 0x20 || c == 0x7F) {
            continue;
        }
        char encoded[5] = {};
        ImTextCharToUtf8(encoded, c >= 0xD800 && c <= 0xDFFF ? 0xFFFDu : c);
        text += encoded;
    }
    io.InputQueueCharacters.resize(0);
    return text;
}

// The keys of a focused box, all of whose text is selected. Returns the new
// text, if it changed; may let go of the box.
std::optional<std::string> handle_keys(const std::string& field, Clipboard* clipboard) {
    const bool copy = shortcut(ImGuiKey_C, ImGuiKeyModFlags_Ctrl) ||
                      shortcut(ImGuiKey_Insert, ImGuiKeyModFlags_Ctrl);
    const bool cut = shortcut(ImGuiKey_X, ImGuiKeyModFlags_Ctrl) ||
                     shortcut(ImGuiKey_Delete, ImGuiKeyModFlags_Shift);
    const bool paste = shortcut(ImGuiKey_V, ImGuiKeyModFlags_Ctrl) ||
                       shortcut(ImGuiKey_Insert, ImGuiKeyModFlags_Shift);
    if (copy || cut) {
        if (clipboard != nullptr && clipboard->put_text(field) && cut) {
            return std::string();
        }
        return std::nullopt;
    }
    if (paste) {
        std::optional<std::string> offered =
            clipboard != nullptr ? clipboard->get_text() : std::nullopt;
        if (!offered) {
            return std::nullopt;
        }
        return showable_utf8(*offered);
    }
    if (ImGui::IsKeyPressedMap(ImGuiKey_Delete) || ImGui::IsKeyPressedMap(ImGuiKey_Backspace)) {
        return std::string();
    }
    if (ImGui::IsKeyPressedMap(ImGuiKey_Escape) || ImGui::IsKeyPressedMap(ImGuiKey_Enter) ||
        ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter)) {
        ImGui::ClearActiveID();
        return std::nullopt;
    }
    std::string typed = typed_text();
    if (!typed.empty()) {
        return typed;
    }
    return std::nullopt;
}

// Hands the box to the editor for the next frame, with the cursor at the
// end of its text, as a click on a wrapped box does.
void hand_to_editor(ImGuiID id, std::string_view text) {
    ImGuiContext& g = *GImGui;
    ImGui::ClearActiveID();
    box_memory(id).pending_cursor =
        ImTextCountCharsFromUtf8(text.data(), text.data() + text.size());
    g.NavNextActivateId = id;
    g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
}

}  // namespace

void draw_long_line_box(const char* label, std::string& field, bool take_focus,
                        Clipboard* clipboard, MissingGlyphs* missing) {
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
    // Inputable: Tab stops here, and the toolkit then activates this id.
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable)) {
        return;
    }
    const bool hovered = ImGui::ItemHoverable(frame, id);
    if (hovered) {
        g.MouseCursor = ImGuiMouseCursor_TextInput;
    }
    const bool clicked = hovered && g.IO.MouseClicked[0];
    const bool tabbed = g.NavActivateInputId == id || g.NavActivateId == id;
    if (g.ActiveId != id && (take_focus || clicked || tabbed)) {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
    } else if (g.ActiveId == id && g.IO.MouseClicked[0] && !hovered) {
        ImGui::ClearActiveID();  // a click elsewhere
    }
    if (g.ActiveId == id) {
        // As the editor: other widgets take clicks while it is focused.
        g.ActiveIdAllowOverlap = !g.IO.MouseDown[0];
        g.WantTextInputNextFrame = 1;
        // The keys of the frame it was focused in went to whatever had the
        // focus before (the editor that let go of a paste).
        if (!g.ActiveIdIsJustActivated) {
            if (std::optional<std::string> text = handle_keys(field, clipboard)) {
                field = std::move(*text);
                if (!has_line_too_long_to_edit(field, false)) {
                    hand_to_editor(id, field);
                }
            }
        }
    }

    ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true,
                       style.FrameRounding);
    // The first line's start: the editor too shows a one-line box's text from
    // its start, and its first line only.
    std::string_view shown(field);
    shown = shown.substr(0, std::min(shown.size(), kShownBytes));
    shown = shown.substr(0, std::min(shown.size(), shown.find('\n')));
    if (missing != nullptr) {
        missing->note(shown, *g.Font);
    }
    const ImVec2 at(frame.Min.x + style.FramePadding.x, frame.Min.y + style.FramePadding.y);
    const ImVec4 clip(frame.Min.x + style.FramePadding.x, frame.Min.y,
                      frame.Max.x - style.FramePadding.x, frame.Max.y);
    if (g.ActiveId == id && !field.empty()) {
        // All of it is selected; the selection reaches past the box's edge.
        const float width = g.Font
                                ->CalcTextSizeA(g.FontSize, FLT_MAX, 0.0f, shown.data(),
                                                shown.data() + shown.size())
                                .x;
        const ImVec2 end(std::min(at.x + width, clip.z), at.y + g.FontSize);
        window->DrawList->AddRectFilled(at, end, ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
    }
    if (!shown.empty()) {
        window->DrawList->AddText(g.Font, g.FontSize, at, ImGui::GetColorU32(ImGuiCol_Text),
                                  shown.data(), shown.data() + shown.size(), 0.0f, &clip);
    }
}

}  // namespace hashgen
