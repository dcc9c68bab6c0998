/*
 * Starts the work buffer's allocation for the application state. start_allocation frees the
 * current buffer, marks the state busy with the receiving end of a new channel, and hands the
 * sending end and size to a detached thread that reports the outcome. If that thread cannot start,
 * the busy state is undone and the error shown. reallocate_work_buffer allocates on the calling
 * thread and writes the result into the state directly.
 */
#include "buffer/buffer_actions.hpp"

#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "app/detached_thread.hpp"
#include "app/job_state.hpp"
#include "buffer/allocation_worker.hpp"

namespace hashgen {

namespace {

// Packs the sender and size into one movable object for the detached thread.
struct AllocationJob {
    Sender<AllocationOutcome> outcome_sender;
    std::uint64_t mb;
};

}  // namespace

void start_allocation(AppState& state) {
    const std::uint64_t mb = state.selected_buffer_mb;
    if (state.is_allocating) {
        return;
    }
    // The old block goes before the new one is asked for: one buffer at most.
    state.work_buffer.reset();
    state.buffer_status = "Allocating " + std::to_string(mb) + " MB...";

    auto [sender, receiver] = make_channel<AllocationOutcome>();
    begin_allocation(state, std::move(receiver));
    auto job = std::make_unique<AllocationJob>(AllocationJob{std::move(sender), mb});
    try {
        start_detached(job, [](AllocationJob running) {
            run_allocation_worker(std::move(running.outcome_sender), running.mb);
        });
    } catch (const std::system_error& error) {
        // Nothing runs: undo the busy state so the user can try again.
        end_allocation(state);
        const std::string text =
            "Failed to allocate " + std::to_string(mb) +
            " MB: could not start the allocation thread: " + error.code().message() +
            " (os error " + std::to_string(error.code().value()) + ")";
        state.buffer_status = text;
        state.status_message = text;
    }
}

void reallocate_work_buffer(AppState& state, std::uint64_t mb) {
    state.work_buffer.reset();
    WorkBufferOrError created = create_work_buffer(mb);
    if (auto* buffer = std::get_if<WorkBuffer>(&created)) {
        state.work_buffer = std::move(*buffer);
        // Updated only on success; on failure the state is left with no buffer, since it was reset
        // first.
        state.allocated_buffer_mb = mb;
        state.buffer_status = "Successfully allocated " + std::to_string(mb) + " MB";
    } else {
        state.buffer_status =
            "Failed to allocate " + std::to_string(mb) + " MB: " + std::get<std::string>(created);
    }
}

}  // namespace hashgen
