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
#include "widgets/text_box/box_memory.hpp"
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

// A surrogate code point has no UTF-8 form, but the toolkit would encode a
// typed one (a platform may hand one over alone) as if it had.
bool is_surrogate(unsigned int c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

constexpr ImWchar kReplacementCharacter = 0xFFFD;

std::string utf8_of(const std::vector<ImWchar>& typed, bool multiline, bool shift) {
    std::string text;
    for (const ImWchar c : typed) {
        // The toolkit's rules for the rest: no control characters but a line
        // break in a multi-line box, no DEL.
        if ((c < 0x20 && !(c == '\n' && multiline)) || c == 0x7F || (c == '\t' && shift)) {
            continue;
        }
        char encoded[5] = {};
        ImTextCharToUtf8(encoded, is_surrogate(c) ? kReplacementCharacter : c);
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
    Clipboard* clipboard;
    bool multiline;
    Shortcut shortcut;
    std::optional<std::string> pasted;  // the clipboard's text, made showable, for Paste
    std::string typed;                  // characters this layer types in
    bool inserted = false;              // text went in past the toolkit's undo history
    // The edit gave the text a line too long for the editor: the text it
    // made, taken out of the editor.
    std::optional<std::string> let_go_with;
};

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

std::string selected_bytes(const ImGuiInputTextCallbackData& data) {
    const int from = std::min(data.SelectionStart, data.SelectionEnd);
    const int to = std::max(data.SelectionStart, data.SelectionEnd);
    return std::string(data.Buf + from, static_cast<std::size_t>(to - from));
}

int on_box_event(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        if (is_surrogate(data->EventChar)) {
            data->EventChar = kReplacementCharacter;
        }
        return 0;
    }
    Edit& edit = *static_cast<Edit*>(data->UserData);
    // The toolkit's own edits of this frame (keys, typing, undo) come as an
    // edit event; this layer's follow here.
    bool edited = data->EventFlag == ImGuiInputTextFlags_CallbackEdit;
    switch (edit.shortcut) {
        case Shortcut::None:
            break;
        case Shortcut::Copy:
            if (data->HasSelection() && edit.clipboard != nullptr) {
                edit.clipboard->put_text(selected_bytes(*data));
            }
            break;
        case Shortcut::Cut:
            if (data->HasSelection() && edit.clipboard != nullptr &&
                edit.clipboard->put_text(selected_bytes(*data))) {
                replace_selection(*data, {});
                edited = true;
            }
            break;
        case Shortcut::Paste:
            if (edit.pasted) {
                replace_selection(*data, *edit.pasted);
                edit.inserted = edited = true;
            }
            break;
    }
    edit.shortcut = Shortcut::None;
    if (!edit.typed.empty()) {
        replace_selection(*data, edit.typed);
        edit.typed.clear();
        edit.inserted = edited = true;
    }
    // Checked before the toolkit draws the text: the editor is emptied and
    // never draws the long line.
    const std::string_view text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    if (edited && has_line_too_long_to_edit(text, edit.multiline)) {
        edit.let_go_with = std::string(text);
        data->DeleteChars(0, data->BufTextLen);
    }
    return 0;
}

// A focused box edits its own copy of the text and writes it back every
// frame, which would undo a change made elsewhere (a digest arriving from the
// file worker while the user's cursor is in the output box). Let go of the box
// when the field no longer holds what the box last wrote.
void release_box_if_changed_elsewhere(ImGuiID id, std::string_view field) {
    if (ImGui::GetActiveID() != id) {
        return;
    }
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state != nullptr && state->TextA.Data != nullptr && field != state->TextA.Data) {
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

// The toolkit keeps the undo history of the box edited last when that box
// is focused again, even if its text was changed meanwhile (Paste, a new
// digest, a text too long for the editor); its steps would then be undone at
// places of another text, past its end. Whether that is so for box `id`,
// before it is drawn.
bool keeps_history_of_another_text(ImGuiID id, std::string_view field) {
    const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state == nullptr || ImGui::GetActiveID() == id) {
        return false;
    }
    return !state->TextAIsValid || state->TextA.Data == nullptr ||
           std::string_view(state->TextA.Data, static_cast<std::size_t>(state->CurLenA)) != field;
}

// A paste that gives the box a line too long for the editor goes into the
// field here, in place of the box's selection, and the box lets go: the
// editor never holds such a line. False when the paste is for the editor.
bool paste_past_editor(ImGuiID id, std::string& field, bool multiline, std::string_view pasted) {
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
    if (to > field.size() || !paste_makes_line_too_long(field, from, to, pasted, multiline)) {
        return false;
    }
    field.replace(from, to - from, pasted);
    forget_undo_history(id);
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
    make_showable(field);
    release_box_if_changed_elsewhere(id, field);
    const bool stale_history = keeps_history_of_another_text(id, field);

    const auto [shortcut, key_index] = pressed_shortcut(id);
    std::optional<std::string> pasted;
    if (shortcut == Shortcut::Paste && clipboard != nullptr) {
        if (const std::optional<std::string> offered = clipboard->get_text()) {
            pasted = showable_utf8(*offered);
            if (paste_past_editor(id, field, multiline, *pasted)) {
                return EditOutcome::LeftBefore;
            }
        }
    }
    Edit edit{clipboard,
              multiline,
              shortcut,
              std::move(pasted),
              utf8_of(take_typed_characters(id), multiline, io.KeyShift),
              false,
              std::nullopt};
    {
        const HiddenKeyPress hidden(key_index);
        const ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways |
                                          ImGuiInputTextFlags_CallbackEdit |
                                          ImGuiInputTextFlags_CallbackCharFilter;
        if (multiline) {
            ImGui::InputTextMultiline(label, &field, size, flags, on_box_event, &edit);
        } else {
            ImGui::InputText(label, &field, flags, on_box_event, &edit);
        }
    }
    if (edit.let_go_with) {
        field = std::move(*edit.let_go_with);
        forget_undo_history(id);
        ImGui::ClearActiveID();
        return EditOutcome::LeftAfter;
    }
    if (edit.inserted || (stale_history && ImGui::GetActiveID() == id)) {
        forget_undo_history(id);
    }
    return EditOutcome::Drawn;
}

void place_pending_cursor(ImGuiID id) {
    const std::optional<int> cursor = std::exchange(box_memory(id).pending_cursor, std::nullopt);
    ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (!cursor || ImGui::GetActiveID() != id || state == nullptr) {
        return;
    }
    const int at = std::min(*cursor, state->CurLenW);
    state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = at;
    state->Stb.has_preferred_x = 0;
    state->CursorFollow = true;
    state->CursorAnimReset();
    // A click's button may still be down: moving it before the release must
    // not select from the editor's idea of where the click was.
    state->SelectedAllMouseLock = ImGui::GetIO().MouseDown[0];
}

}  // namespace hashgen
