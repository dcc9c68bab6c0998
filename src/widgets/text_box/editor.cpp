#include "widgets/text_box/editor.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "widgets/clipboard.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

enum class Shortcut { None, Copy, Cut, Paste };

struct ShortcutKey {
    Shortcut shortcut;
    ImGuiKey key;
    ImGuiKeyModFlags mods;
};

// The toolkit's own clipboard keys (its text box reads them the same way).
constexpr ShortcutKey kShortcutKeys[] = {
    {Shortcut::Paste, ImGuiKey_V, ImGuiKeyModFlags_Ctrl},
    {Shortcut::Paste, ImGuiKey_Insert, ImGuiKeyModFlags_Shift},
    {Shortcut::Copy, ImGuiKey_C, ImGuiKeyModFlags_Ctrl},
    {Shortcut::Copy, ImGuiKey_Insert, ImGuiKeyModFlags_Ctrl},
    {Shortcut::Cut, ImGuiKey_X, ImGuiKeyModFlags_Ctrl},
    {Shortcut::Cut, ImGuiKey_Delete, ImGuiKeyModFlags_Shift},
};

// Hides one key press from the toolkit while it exists: the box must not act
// on a shortcut this layer handles.
class HiddenKeyPress {
  public:
    explicit HiddenKeyPress(int key_index) : key_index_(key_index) {
        if (key_index_ >= 0) {
            float& duration = ImGui::GetIO().KeysDownDuration[key_index_];
            saved_ = duration;
            duration = -1.0f;
        }
    }
    ~HiddenKeyPress() {
        if (key_index_ >= 0) {
            ImGui::GetIO().KeysDownDuration[key_index_] = saved_;
        }
    }
    HiddenKeyPress(const HiddenKeyPress&) = delete;
    HiddenKeyPress& operator=(const HiddenKeyPress&) = delete;

  private:
    int key_index_;
    float saved_ = -1.0f;
};

// The shortcut pressed for the active box `id` in this frame, and its key.
std::pair<Shortcut, int> pressed_shortcut(ImGuiID id) {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.ActiveId != id || context.ActiveIdIsJustActivated) {
        return {Shortcut::None, -1};
    }
    const ImGuiIO& io = ImGui::GetIO();
    for (const ShortcutKey& entry : kShortcutKeys) {
        const int key_index = io.KeyMap[entry.key];
        if (io.KeyMods == entry.mods && ImGui::IsKeyPressed(key_index)) {
            return {entry.shortcut, key_index};
        }
    }
    return {Shortcut::None, -1};
}

// Characters the toolkit would drop when typed (its filter takes the private
// use area for special keys of another platform) but a text holds.
bool toolkit_drops_typed(ImWchar c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

// Takes this frame's typed characters from the toolkit when it would drop
// some of them, so that all go in, in order, through this layer.
std::vector<ImWchar> take_typed_characters(ImGuiID id) {
    ImGuiIO& io = ImGui::GetIO();
    const bool ignored = io.KeyCtrl && !io.KeyAlt;  // as the toolkit: shortcuts type nothing
    if (ImGui::GetActiveID() != id || ignored ||
        std::none_of(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end(),
                     toolkit_drops_typed)) {
        return {};
    }
    std::vector<ImWchar> typed(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
    io.InputQueueCharacters.resize(0);
    return typed;
}

std::string utf8_of(const std::vector<ImWchar>& typed, bool multiline, bool shift) {
    std::string text;
    for (const ImWchar c : typed) {
        // The toolkit's rules for the rest: no control characters but a line
        // break in a multi-line box, no DEL.
        if ((c < 0x20 && !(c == '\n' && multiline)) || c == 0x7F || (c == '\t' && shift)) {
            continue;
        }
        char encoded[5] = {};
        ImTextCharToUtf8(encoded, static_cast<unsigned int>(c));
        text += encoded;
    }
    return text;
}

// Whether replacing [from, to) of `text` with `pasted` gives a line too long
// for the editor.
bool paste_makes_line_too_long(std::string_view text, std::size_t from, std::size_t to,
                               std::string_view pasted, bool multiline) {
    if (!multiline) {
        return text.size() - (to - from) + pasted.size() > kMaxEditableLineBytes;
    }
    const std::size_t line_start = text.rfind('\n', from == 0 ? 0 : from - 1);
    const std::size_t before =
        from - (line_start == std::string_view::npos || from == 0 ? 0 : line_start + 1);
    const std::size_t line_end = text.find('\n', to);
    const std::size_t after = (line_end == std::string_view::npos ? text.size() : line_end) - to;
    const std::size_t first_feed = pasted.find('\n');
    if (first_feed == std::string_view::npos) {
        return before + pasted.size() + after > kMaxEditableLineBytes;
    }
    const std::size_t last_feed = pasted.rfind('\n');
    return before + first_feed > kMaxEditableLineBytes ||
           pasted.size() - last_feed - 1 + after > kMaxEditableLineBytes ||
           longest_line(pasted.substr(first_feed + 1, last_feed - first_feed)) >
               kMaxEditableLineBytes;
}

// What one call needs inside the toolkit's callback.
struct Edit {
    std::string_view field;  // the field as the frame began
    std::string_view shown;  // what the box was given for it
    Clipboard* clipboard;
    Shortcut shortcut;
    std::optional<std::string> pasted;  // the clipboard's text, shown form, for Paste
    std::string typed;                  // characters this layer types in
    bool inserted = false;              // text went in past the toolkit's undo history
};

// The field's bytes behind shown bytes [begin, end) of the box.
std::string field_bytes(const Edit& edit, std::string_view buffer, int begin, int end) {
    const auto from = static_cast<std::size_t>(begin);
    const auto to = static_cast<std::size_t>(end);
    if (buffer != edit.shown) {
        return std::string(buffer.substr(from, to - from));
    }
    const std::size_t field_from = field_offset(edit.field, from);
    return std::string(edit.field.substr(field_from, field_offset(edit.field, to) - field_from));
}

void replace_selection(ImGuiInputTextCallbackData& data, std::string_view text) {
    if (data.HasSelection()) {
        const int from = std::min(data.SelectionStart, data.SelectionEnd);
        const int to = std::max(data.SelectionStart, data.SelectionEnd);
        data.DeleteChars(from, to - from);
        data.CursorPos = from;
        data.ClearSelection();
    }
    if (!text.empty()) {
        data.InsertChars(data.CursorPos, text.data(), text.data() + text.size());
    }
}

int on_box_event(ImGuiInputTextCallbackData* data) {
    Edit& edit = *static_cast<Edit*>(data->UserData);
    const std::string_view buffer(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    const int from = std::min(data->SelectionStart, data->SelectionEnd);
    const int to = std::max(data->SelectionStart, data->SelectionEnd);
    switch (edit.shortcut) {
        case Shortcut::None:
            break;
        case Shortcut::Copy:
            if (from < to && edit.clipboard != nullptr) {
                edit.clipboard->put_text(field_bytes(edit, buffer, from, to));
            }
            break;
        case Shortcut::Cut:
            if (from < to && edit.clipboard != nullptr &&
                edit.clipboard->put_text(field_bytes(edit, buffer, from, to))) {
                replace_selection(*data, {});
            }
            break;
        case Shortcut::Paste:
            if (edit.pasted) {
                replace_selection(*data, *edit.pasted);
                edit.inserted = true;
            }
            break;
    }
    edit.shortcut = Shortcut::None;
    if (!edit.typed.empty()) {
        replace_selection(*data, edit.typed);
        edit.typed.clear();
        edit.inserted = true;
    }
    return 0;
}

// A focused box edits its own copy of the text and writes it back every
// frame, which would undo a change made elsewhere (a digest arriving from the
// file worker while the user's cursor is in the output box). Let go of the box
// when the field no longer holds what the box last wrote.
void release_box_if_changed_elsewhere(ImGuiID id, std::string_view shown) {
    if (ImGui::GetActiveID() != id) {
        return;
    }
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state != nullptr && state->TextA.Data != nullptr && shown != state->TextA.Data) {
        ImGui::ClearActiveID();
    }
}

// The toolkit's undo history does not know text inserted through the
// callback; undoing across it would misplace the earlier steps.
void forget_undo_history(ImGuiID id) {
    if (ImGuiInputTextState* state = ImGui::GetInputTextState(id)) {
        state->Stb.undostate.undo_point = 0;
        state->Stb.undostate.undo_char_point = 0;
        state->Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
        state->Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
    }
}

// A paste that gives the box a line too long for the editor goes into the
// field here, in place of the box's selection, and the box lets go: the
// editor never draws such a line. False when the paste is for the editor.
bool paste_past_editor(ImGuiID id, std::string& field, bool showable, std::string_view text,
                       bool multiline, std::string_view pasted) {
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state == nullptr || state->TextW.Data == nullptr) {
        return false;
    }
    const ImWchar* wide = state->TextW.Data;
    const int length = state->CurLenW;
    const int select_from =
        std::clamp(std::min(state->Stb.select_start, state->Stb.select_end), 0, length);
    const int select_to =
        std::clamp(std::max(state->Stb.select_start, state->Stb.select_end), 0, length);
    const int cursor = std::clamp(state->Stb.cursor, 0, length);
    const bool selection = select_from != select_to;
    const auto bytes_before = [&](int characters) {
        return static_cast<std::size_t>(ImTextCountUtf8BytesFromStr(wide, wide + characters));
    };
    const std::size_t from = bytes_before(selection ? select_from : cursor);
    const std::size_t to = bytes_before(selection ? select_to : cursor);
    if (to > text.size() || !paste_makes_line_too_long(text, from, to, pasted, multiline)) {
        return false;
    }
    const std::size_t field_from = showable ? from : field_offset(field, from);
    const std::size_t field_to = showable ? to : field_offset(field, to);
    field.replace(field_from, field_to - field_from, pasted);
    ImGui::ClearActiveID();
    return true;
}

}  // namespace

std::size_t longest_line(std::string_view text) {
    std::size_t longest = 0;
    std::size_t start = 0;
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

bool has_line_too_long_to_edit(std::string_view text, bool multiline) {
    if (text.size() <= kMaxEditableLineBytes) {
        return false;
    }
    return !multiline || longest_line(text) > kMaxEditableLineBytes;
}

EditOutcome edit_text_box(const char* label, std::string& field, bool multiline, const ImVec2& size,
                          Clipboard* clipboard) {
    // The toolkit's own clipboard keys filter what they paste (no CR, no
    // TAB): this layer takes them (pressed_shortcut) and goes through
    // `clipboard` instead.
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiID id = ImGui::GetID(label);
    // Text the box cannot hold as it is (ill-formed UTF-8, NUL) is edited as
    // its shown form; the field takes only the user's changes back.
    const bool showable = is_showable_utf8(field);
    std::string shown = showable ? std::string() : showable_utf8(field);
    std::string& text = showable ? field : shown;
    const std::string before = showable ? std::string() : shown;
    release_box_if_changed_elsewhere(id, text);

    const auto [shortcut, key_index] = pressed_shortcut(id);
    std::optional<std::string> pasted;
    if (shortcut == Shortcut::Paste && clipboard != nullptr) {
        if (const std::optional<std::string> offered = clipboard->get_text()) {
            pasted = showable_utf8(*offered);
            if (paste_past_editor(id, field, showable, text, multiline, *pasted)) {
                return EditOutcome::LeftEditor;
            }
        }
    }
    Edit edit{field,
              showable ? std::string_view(field) : std::string_view(before),
              clipboard,
              shortcut,
              std::move(pasted),
              utf8_of(take_typed_characters(id), multiline, io.KeyShift)};
    bool changed = false;
    {
        const HiddenKeyPress hidden(key_index);
        const ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways;
        changed = multiline
                      ? ImGui::InputTextMultiline(label, &text, size, flags, on_box_event, &edit)
                      : ImGui::InputText(label, &text, flags, on_box_event, &edit);
    }
    if (edit.inserted) {
        forget_undo_history(id);
    }
    if (changed && !showable) {
        field = apply_shown_edit(field, before, shown);
    }
    return EditOutcome::Drawn;
}

}  // namespace hashgen
