#include "app/update.hpp"

#include <imgui.h>

#include <string>
#include <utility>
#include <variant>

#include "app/format_duration.hpp"
#include "app/job_state.hpp"
#include "app/window_layout.hpp"
#include "buffer/buffer_actions.hpp"

namespace hashgen {

namespace {

// Time since the hash started; never negative, zero when there is no start.
Clock::duration elapsed_since(const std::optional<Clock::time_point>& start,
                              Clock::time_point now) {
    if (!start || now < *start) {
        return Clock::duration::zero();
    }
    return now - *start;
}

// The allocation worker sends exactly one outcome; the receiver goes with it
// so the same job can never be applied twice.
void take_allocation_outcome(AppState& state) {
    if (!state.allocation_receiver) {
        return;
    }
    std::optional<AllocationOutcome> outcome = state.allocation_receiver->try_receive();
    if (!outcome) {
        return;
    }
    end_allocation(state);
    state.buffer_status = outcome->message;
    if (outcome->success) {
        state.work_buffer.reset();  // the old block goes before the new one is kept
        state.work_buffer = std::move(outcome->buffer);
        state.allocated_buffer_mb = state.selected_buffer_mb;
    }
    state.status_message = std::move(outcome->message);
}

// Drains the progress channel so values cannot pile up; only the newest one
// is shown.
void take_progress(AppState& state, Clock::time_point now) {
    if (!state.progress_receiver) {
        return;
    }
    std::optional<ProgressUpdate> latest;
    while (std::optional<ProgressUpdate> update = state.progress_receiver->try_receive()) {
        latest = update;
    }
    if (!latest) {
        return;
    }
    state.progress_percent = latest->percent;
    state.elapsed_text = format_duration(elapsed_since(state.hash_start, now));
    state.status_message =
        "Generating hash... " + format_percent(latest->percent) + "% (" + state.elapsed_text + ")";
}

void take_file_hash_result(AppState& state, Clock::time_point now) {
    if (!state.result_receiver) {
        return;
    }
    std::optional<FileHashResult> result = state.result_receiver->try_receive();
    if (!result) {
        return;
    }
    const Clock::duration duration = elapsed_since(state.hash_start, now);
    state.last_hash_duration = duration;
    const std::string elapsed = format_duration(duration);

    end_file_hash(state);

    if (auto* success = std::get_if<HashSucceeded>(&*result)) {
        state.output_text = std::move(success->digest_text);
        state.status_message = "Hash generation completed in " + elapsed;
    } else {
        const std::string& error = std::get<HashFailed>(*result).error_text;
        state.error_message = "Error generating hash: " + error;
        state.output_text.clear();
        state.status_message = "Hash generation failed after " + elapsed + " - " + error;
    }
    // The worker kept the buffer; the next file hash needs a new one.
    reallocate_work_buffer(state, state.allocated_buffer_mb);
}

// One undecorated window covering the whole display: the program's only panel.
void central_panel(AppState& state, FrameContext& frame) {
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    if (ImGui::Begin("##central_panel", nullptr, kFlags)) {
        layout_window(state, frame);
    }
    ImGui::End();
}

}  // namespace

void update(AppState& state, FrameContext& frame) {
    take_allocation_outcome(state);
    take_progress(state, frame.now);
    take_file_hash_result(state, frame.now);
    if (state.is_hashing) {
        state.elapsed_text = format_duration(elapsed_since(state.hash_start, frame.now));
    }
    if (state.is_hashing || state.is_allocating) {
        frame.redraw_requested = true;
    }
    central_panel(state, frame);
    if (frame.ui.wants_more_frames()) {
        frame.redraw_requested = true;
    }
}

}  // namespace hashgen
