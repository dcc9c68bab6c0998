#include "screens/clipboard_actions.hpp"

#include <utility>

#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

void copy_to_clipboard(const std::string& text, const char* done_message, AppState& state,
                       Clipboard& clipboard) {
    if (text.empty()) {
        return;
    }
    if (clipboard.put_text(text)) {
        state.status_message = done_message;
    }
}

}  // namespace

void copy_input_to_clipboard(AppState& state, Clipboard& clipboard) {
    copy_to_clipboard(state.input_text, "Copied input to clipboard", state, clipboard);
}

void copy_output_to_clipboard(AppState& state, Clipboard& clipboard) {
    copy_to_clipboard(state.output_text, "Copied output to clipboard", state, clipboard);
}

void paste_into_input(AppState& state, Clipboard& clipboard) {
    std::optional<std::string> text = clipboard.get_text();
    if (!text) {
        return;
    }
    // Ill-formed UTF-8 (and NUL) from another program becomes U+FFFD here,
    // so the field holds exactly what its box shows; valid text is moved in
    // as it is, without a copy.
    make_showable(*text);
    state.input_text = std::move(*text);
    state.status_message = "Pasted into input";
}

}  // namespace hashgen
