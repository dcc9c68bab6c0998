/*
 * Puts an AppState into the shape of a running file hash with no thread: the state takes the
 * receiving ends of two new channels, progress and elapsed text start at zero, and the test gets
 * the sending ends.
 */
#include "support/fake_file_hash.hpp"

#include <utility>

namespace hashgen::test_support {

FakeFileHash start_fake_file_hash(AppState& state, Clock::time_point start) {
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    state.is_hashing = true;
    state.hash_start = start;
    state.last_hash_duration.reset();
    state.elapsed_text = "0s";
    state.progress_percent = 0.0f;
    state.work_buffer.reset();  // the worker has it
    state.result_receiver = std::move(result_receiver);
    state.progress_receiver = std::move(progress_receiver);
    return {std::move(result_sender), std::move(progress_sender)};
}

}  // namespace hashgen::test_support
