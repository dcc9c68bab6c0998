/*
 * Lays out the text hashing screen from top to bottom: the input box with Copy and Paste buttons
 * beside it, the algorithm buttons, the output row, and the compare block. Copy and Paste go
 * through the frame's clipboard, and separators and spacing divide the parts.
 */
#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "hashing/algorithm_buttons.hpp"
#include "screens/clipboard_actions.hpp"
#include "screens/screens.hpp"
#include "screens/shared_rows.hpp"

namespace hashgen {

namespace {

constexpr int kInputLines = 4;

void input_row(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.multiline_text_box("input", state.input_text, kInputLines);
    ui.same_line();
    // The column stacks Copy above Paste to the right of the input box.
    ui.begin_column();
    if (ui.button("Copy")) {
        copy_input_to_clipboard(state, frame.clipboard);
    }
    if (ui.button("Paste")) {
        paste_into_input(state, frame.clipboard);
    }
    ui.end_column();
}

}  // namespace

void text_hash_screen(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.label("Input : ");
    input_row(state, frame);
    ui.space(5.0f);
    ui.separator();
    algorithm_button_block(state, frame);
    ui.separator();
    ui.space(5.0f);
    ui.label("Output");
    output_row(state, frame);
    ui.space(10.0f);
    ui.separator();
    compare_block(state, frame);
}

}  // namespace hashgen
