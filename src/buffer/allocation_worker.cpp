/*
 * Runs on a worker thread: creates the work buffer of the requested size and sends exactly one
 * AllocationOutcome, either success with the buffer or failure with the error text prefixed by the
 * size.
 */
#include "buffer/allocation_worker.hpp"

#include <string>
#include <utility>
#include <variant>

namespace hashgen {

void run_allocation_worker(Sender<AllocationOutcome> outcome_sender, std::uint64_t mb) {
    const std::string size_text = std::to_string(mb);
    WorkBufferOrError created = create_work_buffer(mb);
    AllocationOutcome outcome;
    if (auto* buffer = std::get_if<WorkBuffer>(&created)) {
        outcome.success = true;
        outcome.message = "Successfully allocated " + size_text + " MB";
        // Moved out of the variant so the outcome holds the only owner of the block.
        outcome.buffer = std::move(*buffer);
    } else {
        outcome.message =
            "Failed to allocate " + size_text + " MB: " + std::get<std::string>(created);
    }
    // With the receiver gone the outcome, buffer included, is simply dropped.
    (void)outcome_sender.send(std::move(outcome));
}

}  // namespace hashgen
