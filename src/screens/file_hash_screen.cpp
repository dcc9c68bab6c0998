#include <filesystem>
#include <optional>
#include <utility>

#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "hashing/algorithm_buttons.hpp"
#include "screens/file_selection.hpp"
#include "screens/progress_fill.hpp"
#include "screens/screens.hpp"
#include "screens/shared_rows.hpp"
#include "screens/timing_label.hpp"

namespace hashgen {

namespace {

// "Select File" stays enabled while a job runs: a new choice does not touch
// the job, which keeps the path it started with.
void file_selection_row(AppState& state, FrameContext& frame) {
    // A file dropped on this screen counts as a choice; on the others the
    // drop is not looked at.
    if (frame.dropped_file) {
        select_file(state, std::move(*frame.dropped_file));
        frame.dropped_file.reset();
    }
    if (frame.ui.button("Select File")) {
        // Blocks the UI thread until the dialog closes; worker messages wait
        // in their channels meanwhile.
        if (std::optional<std::filesystem::path> chosen = frame.file_dialog.open_file()) {
            select_file(state, std::move(*chosen));
        }
    }
    frame.ui.same_line();
    if (state.selected_file) {
        frame.ui.label("Selected: " + file_name_text(*state.selected_file));
    } else {
        frame.ui.label("No file selected");
    }
}

void output_header_row(const AppState& state, Ui& ui) {
    ui.label("Output");
    // The gap only sits before the timing label; alone it would pull the
    // output box up onto this row.
    if (std::optional<TimingLabel> timing = timing_label(state)) {
        ui.horizontal_space(20.0f);
        ui.label(timing->text, timing->colour);
    }
}

}  // namespace

void file_hash_screen(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.label("File Input:");
    ui.space(5.0f);
    file_selection_row(state, frame);
    if (state.error_message) {
        ui.label(*state.error_message, kRed);
    }
    ui.space(10.0f);
    ui.separator();
    algorithm_button_block(state, frame);
    ui.separator();
    ui.space(5.0f);
    output_header_row(state, ui);
    output_row(state, frame);
    ui.space(10.0f);
    ui.separator();
    compare_block(state, frame);
}

void file_progress_bar(AppState& state, FrameContext& frame) {
    if (!state.is_hashing || state.mode != Mode::FileHash) {
        return;
    }
    const ProgressFill fill = progress_fill(state.progress_percent);
    frame.ui.space(5.0f);
    frame.ui.progress_bar(fill.fraction, fill.overlay, true);
}

}  // namespace hashgen
