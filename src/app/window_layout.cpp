/*
 * Draws the main window each frame: heading, mode tabs, the screen of the current mode, the status
 * line and the file progress bar. A tab click sets state.mode, and when the mode really changed,
 * change_mode resets every per-screen field and ends both jobs. Tabs are disabled while a hash or
 * an allocation runs.
 */
#include "app/window_layout.hpp"

#include <array>
#include <string>

#include "app/job_state.hpp"
#include "screens/screens.hpp"

namespace hashgen {

namespace {

struct ModeTab {
    Mode mode;
    const char* caption;
};

constexpr std::array<ModeTab, 3> kModeTabs{{
    {Mode::TextHash, "Text Hash"},
    {Mode::FileHash, "File Hash"},
    {Mode::Settings, "Settings"},
}};

const char* mode_caption(Mode mode) {
    for (const ModeTab& tab : kModeTabs) {
        if (tab.mode == mode) {
            return tab.caption;
        }
    }
    // Only reached for a Mode outside kModeTabs; the status text then just lacks a name.
    return "";
}

void mode_tabs(AppState& state, Ui& ui) {
    const bool enabled = !state.is_hashing && !state.is_allocating;
    // Compared after the loop, so a click on the tab already selected leaves the screen's fields
    // untouched.
    const Mode before = state.mode;
    bool first = true;
    for (const ModeTab& tab : kModeTabs) {
        if (!first) {
            ui.same_line();
        }
        first = false;
        ui.describe_next(WidgetRole::Tab);
        if (ui.selectable(tab.caption, state.mode == tab.mode, enabled)) {
            state.mode = tab.mode;
        }
    }
    if (state.mode != before) {
        change_mode(state, state.mode);
    }
    if (state.is_hashing || state.is_allocating) {
        ui.horizontal_space(10.0f);
        ui.label(state.is_allocating ? "⚠ Tab switching disabled during memory allocation"
                                     : "⚠ Tab switching disabled during hashing",
                 kYellow);
    }
}

void current_screen(AppState& state, FrameContext& frame) {
    switch (state.mode) {
        case Mode::TextHash:
            text_hash_screen(state, frame);
            break;
        case Mode::FileHash:
            file_hash_screen(state, frame);
            break;
        case Mode::Settings:
            settings_screen(state, frame);
            break;
    }
}

void status_line(const AppState& state, Ui& ui) {
    ui.label("Status:");
    ui.same_line();
    ui.describe_next(WidgetRole::StatusLine, "status");
    ui.label(state.status_message.empty() ? "Ready" : state.status_message);
}

}  // namespace

void change_mode(AppState& state, Mode mode) {
    state.mode = mode;
    state.input_text.clear();
    state.output_text.clear();
    state.selected_file.reset();
    state.error_message.reset();
    state.expected_hash.clear();
    state.compare_result.reset();
    // Ending both jobs drops their receivers, so a worker still running has its sends fail and its
    // outcome is never applied.
    end_file_hash(state);
    end_allocation(state);
    // end_file_hash leaves the times alone, so they are cleared here for the new screen.
    state.last_hash_duration.reset();
    state.elapsed_text.clear();
    state.status_message = std::string("Switched to ") + mode_caption(mode) + " mode";
}

void layout_window(AppState& state, FrameContext& frame) {
    Ui& ui = frame.ui;
    ui.heading("Hash Generator");
    ui.separator();
    ui.label("Mode Select");
    mode_tabs(state, ui);
    ui.separator();
    current_screen(state, frame);
    ui.separator();
    status_line(state, ui);
    file_progress_bar(state, frame);
}

}  // namespace hashgen
