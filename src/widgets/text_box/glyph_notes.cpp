#include "widgets/text_box/glyph_notes.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "widgets/missing_glyphs.hpp"

namespace hashgen {

namespace {

// The part of the text in sight: whole lines from `first_line`, and along
// each line the stretch between `left` and `right` (pixels from the line's
// start).
struct View {
    std::size_t first_line = 0;
    std::size_t lines = 1;
    float left = 0.0f;
    float right = 0.0f;
};

// The field as the box holds it when it is not being edited.
class Utf8Chars {
  public:
    explicit Utf8Chars(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}
    bool next(char32_t& c) {
        if (at_ >= end_) {
            return false;
        }
        unsigned int decoded = 0;
        const int length = ImTextCharFromUtf8(&decoded, at_, end_);
        at_ += length > 0 ? length : 1;
        c = decoded;
        return true;
    }
    bool skip_line() {
        const void* feed = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
        at_ = feed == nullptr ? end_ : static_cast<const char*>(feed) + 1;
        return feed != nullptr;
    }

  private:
    const char* at_;
    const char* end_;
};

// The editor's own copy while it is being edited.
class WideChars {
  public:
    WideChars(const ImWchar* text, int length) : at_(text), end_(text + length) {}
    bool next(char32_t& c) {
        if (at_ >= end_) {
            return false;
        }
        c = *at_++;
        return true;
    }
    bool skip_line() {
        at_ = std::find(at_, end_, ImWchar{'\n'});
        if (at_ == end_) {
            return false;
        }
        ++at_;
        return true;
    }

  private:
    const ImWchar* at_;
    const ImWchar* end_;
};

template <typename Chars>
void note_view(Chars chars, const View& view, const ImFont& font, float size,
               MissingGlyphs& missing) {
    for (std::size_t line = 0; line < view.first_line; ++line) {
        if (!chars.skip_line()) {
            return;
        }
    }
    const float scale = size / font.FontSize;
    for (std::size_t line = 0; line < view.lines; ++line) {
        float x = 0.0f;
        char32_t c = 0;
        bool line_ended = false;
        while (!line_ended && chars.next(c)) {
            if (c == '\n') {
                line_ended = true;
                break;
            }
            const float advance = font.GetCharAdvance(static_cast<ImWchar>(c)) * scale;
            if (x + advance >= view.left) {
                missing.note_char(c, font);
            }
            x += advance;
            if (x > view.right) {
                if (!chars.skip_line()) {
                    return;
                }
                line_ended = true;
            }
        }
        if (!line_ended) {
            return;  // the text ended
        }
    }
}

// The child window the toolkit draws a multi-line box in (named as it
// names it).
ImGuiWindow* editor_child_window(const char* label, ImGuiID id) {
    const ImGuiWindow* parent = ImGui::GetCurrentWindow();
    char name[512];
    ImFormatString(name, IM_ARRAYSIZE(name), "%s/%s_%08X", parent->Name, label, id);
    return ImGui::FindWindowByName(name);
}

}  // namespace

void note_text_box_glyphs(const char* label, std::string_view field, bool multiline,
                          MissingGlyphs& missing) {
    ImGuiContext& g = *GImGui;
    const ImGuiID id = ImGui::GetID(label);
    const ImFont& font = *g.Font;
    const float line_height = g.FontSize;
    const ImVec2 box = ImGui::GetItemRectSize();
    const ImGuiInputTextState* state = g.ActiveId == id ? ImGui::GetInputTextState(id) : nullptr;

    // The editor scrolls along a line itself, and down the lines of a
    // multi-line box through the child window it draws in.
    ImVec2 scroll(state != nullptr ? state->ScrollX : 0.0f, 0.0f);
    if (multiline) {
        if (const ImGuiWindow* child = editor_child_window(label, id)) {
            scroll.y = child->Scroll.y;
        }
    }
    // A margin of a few characters on every side: the measure here does not
    // know the padding, nor the width of glyphs not yet taken in.
    const float margin = 4.0f * line_height;
    View view;
    view.first_line =
        static_cast<std::size_t>(std::max(0.0f, std::floor(scroll.y / line_height) - 1.0f));
    view.lines = multiline ? static_cast<std::size_t>(std::ceil(box.y / line_height)) + 2 : 1;
    view.left = scroll.x - margin;
    view.right = scroll.x + box.x + margin;
    if (state != nullptr && state->TextW.Data != nullptr) {
        note_view(WideChars(state->TextW.Data, state->CurLenW), view, font, line_height, missing);
    } else {
        note_view(Utf8Chars(field), view, font, line_height, missing);
    }
}

}  // namespace hashgen
