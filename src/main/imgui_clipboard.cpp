/*
 * Connects Dear ImGui's clipboard hooks to the program's Clipboard. The constructor points the
 * current context's hooks at two static functions, with this object as their user data, and the
 * destructor clears them again.
 */
#include "main/imgui_clipboard.hpp"

#include <imgui.h>

#include <utility>

namespace hashgen {

ImGuiClipboard::ImGuiClipboard(Clipboard& clipboard) : clipboard_(clipboard) {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = &ImGuiClipboard::get_text;
    io.SetClipboardTextFn = &ImGuiClipboard::set_text;
}

ImGuiClipboard::~ImGuiClipboard() {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = nullptr;
    io.GetClipboardTextFn = nullptr;
    io.SetClipboardTextFn = nullptr;
}

const char* ImGuiClipboard::get_text(void* self) {
    auto& bridge = *static_cast<ImGuiClipboard*>(self);
    std::optional<std::string> text = bridge.clipboard_.get_text();
    if (!text) {
        return nullptr;  // nothing is pasted
    }
    // Kept in the member so the returned pointer stays valid after this call returns, until the
    // next paste replaces it.
    bridge.last_read_ = std::move(*text);
    return bridge.last_read_.c_str();
}

void ImGuiClipboard::set_text(void* self, const char* text) {
    static_cast<ImGuiClipboard*>(self)->clipboard_.put_text(text);
}

}  // namespace hashgen
