#pragma once

#include <string>

#include "widgets/clipboard.hpp"

namespace hashgen {

// Routes Dear ImGui's own copy and paste (the text boxes' shortcuts) to the
// program's clipboard instead of the platform backend's. Install it after
// the backend, on the current context; it must not outlive the context.
class ImGuiClipboard {
  public:
    explicit ImGuiClipboard(Clipboard& clipboard);
    ~ImGuiClipboard();
    ImGuiClipboard(const ImGuiClipboard&) = delete;
    ImGuiClipboard& operator=(const ImGuiClipboard&) = delete;

  private:
    static const char* get_text(void* self);
    static void set_text(void* self, const char* text);

    Clipboard& clipboard_;
    std::string last_read_;  // Dear ImGui reads it after get_text returns
};

}  // namespace hashgen
