/*
 * Rows shared by the hash screens. output_row draws the output box with a Copy button that passes
 * the output to the frame's clipboard. compare_block draws the expected-hash row, whose Compare
 * button calls compare_hashes, followed by the verdict line read from compare_result.
 */
#include "screens/shared_rows.hpp"

#include "screens/clipboard_actions.hpp"
#include "screens/compare.hpp"

namespace hashgen {

namespace {

// The output box is four lines tall.
constexpr int kOutputLines = 4;
constexpr float kResultLineSpace = 5.0f;
constexpr float kCompareRowSpace = 5.0f;

// Draws nothing while compare_result holds no value; true gives the green MATCH line and false the
// red NO MATCH line.
void compare_result_line(const AppState& state, Ui& ui) {
    if (!state.compare_result) {
        return;
    }
    ui.space(kResultLineSpace);
    // One widget whose text changes with the verdict.
    ui.describe_next(WidgetRole::Outcome, "compare-result");
    if (*state.compare_result) {
        ui.label("✓ MATCH - Hashes are identical!", kGreen);
    } else {
        ui.label("✗ NO MATCH - Hashes differ!", kRed);
    }
}

}  // namespace

void output_row(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.multiline_text_box("output", state.output_text, kOutputLines);
    ui.same_line();
    if (ui.button("Copy")) {
        copy_output_to_clipboard(state, frame.clipboard);
    }
}

void compare_block(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.label("Compare Hash:");
    ui.space(kCompareRowSpace);
    ui.align_row_text_to_frames();
    ui.label("Expected:");
    ui.same_line();
    ui.text_box("expected", state.expected_hash);
    ui.same_line();
    if (ui.button("Compare")) {
        compare_hashes(state);
    }
    // After the row, so a click shows its verdict in the same frame.
    compare_result_line(state, ui);
}

}  // namespace hashgen
