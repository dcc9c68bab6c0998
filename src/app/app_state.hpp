#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "app/mode.hpp"
#include "buffer/work_buffer.hpp"

namespace hashgen {

using Clock = std::chrono::steady_clock;

// The one application record. Only the UI thread touches it.
struct AppState {
    Mode mode = Mode::TextHash;
    std::string input_text;
    std::string output_text;
    std::string expected_hash;
    std::optional<bool> compare_result;
    std::optional<std::filesystem::path> selected_file;
    std::optional<std::string> error_message;
    std::string status_message;  // empty is shown as "Ready"

    // A file hash. is_hashing, hash_start and the two receivers are set and
    // cleared through begin_file_hash / end_file_hash (app/job_state.hpp)
    // only, which also reset the progress and the times. While the job runs,
    // update also writes progress_percent and elapsed_text; at its end, update
    // records last_hash_duration; generate restores the times of the last job
    // when a new one cannot start, and a change of screen clears them.
    bool is_hashing = false;
    float progress_percent = 0.0f;
    std::optional<Clock::time_point> hash_start;
    std::string elapsed_text;
    std::optional<Clock::duration> last_hash_duration;
    std::optional<Receiver<FileHashResult>> result_receiver;
    std::optional<Receiver<ProgressUpdate>> progress_receiver;

    std::optional<WorkBuffer> work_buffer;
    std::uint64_t allocated_buffer_mb = 16;
    std::uint64_t selected_buffer_mb = 16;
    std::string buffer_status = "No buffer allocated";
    // Set and cleared through begin_allocation / end_allocation only.
    bool is_allocating = false;
    std::optional<Receiver<AllocationOutcome>> allocation_receiver;
};

}  // namespace hashgen
