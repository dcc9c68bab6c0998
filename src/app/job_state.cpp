/*
 * Sets and clears the job fields of AppState in one place, so each running flag and its receiver
 * always change together.
 */
#include "app/job_state.hpp"

#include <utility>

namespace hashgen {

void begin_file_hash(AppState& state, Receiver<FileHashResult> result_receiver,
                     Receiver<ProgressUpdate> progress_receiver, Clock::time_point start) {
    state.is_hashing = true;
    state.result_receiver = std::move(result_receiver);
    state.progress_receiver = std::move(progress_receiver);
    state.progress_percent = 0.0f;
    state.hash_start = start;
    state.elapsed_text = "0s";
    // A new job drops the previous job's duration so it is never shown beside the new running
    // time.
    state.last_hash_duration.reset();
}

void end_file_hash(AppState& state) {
    state.is_hashing = false;
    // Resetting a receiver closes its end, so a worker that is still sending sees its sends fail.
    state.result_receiver.reset();
    state.progress_receiver.reset();
    state.progress_percent = 0.0f;
    state.hash_start.reset();
}

void begin_allocation(AppState& state, Receiver<AllocationOutcome> outcome_receiver) {
    state.is_allocating = true;
    state.allocation_receiver = std::move(outcome_receiver);
}

void end_allocation(AppState& state) {
    state.is_allocating = false;
    state.allocation_receiver.reset();
}

}  // namespace hashgen
