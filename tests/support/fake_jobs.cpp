/*
 * Sets up a file hash or an allocation the way the program starts them, but with no thread. Each
 * function makes the channel a worker would send on and passes its receiving end to the program's
 * own begin_file_hash or begin_allocation. The sending end goes back to the test, which then plays
 * the worker.
 */
#include "support/fake_jobs.hpp"

#include <utility>

#include "app/job_state.hpp"

namespace hashgen::test_support {

FakeFileHash start_fake_file_hash(AppState& state, Clock::time_point start) {
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    state.work_buffer.reset();  // the worker has it
    begin_file_hash(state, std::move(result_receiver), std::move(progress_receiver), start);
    return {std::move(result_sender), std::move(progress_sender)};
}

Sender<AllocationOutcome> start_fake_allocation(AppState& state) {
    auto [sender, receiver] = make_channel<AllocationOutcome>();
    state.work_buffer.reset();  // released before the new one is asked for
    begin_allocation(state, std::move(receiver));
    return std::move(sender);
}

}  // namespace hashgen::test_support
