/*
 * Turns a generate request into either an immediate text digest or a detached file-hashing job.
 * generate ignores requests while a hash is running, clears the earlier error and comparison, then
 * dispatches by screen. The file path moves the work buffer out of the state into the job, opens
 * result and progress channels whose receivers go to begin_file_hash, and undoes all of that if
 * the thread cannot start.
 */
#include "hashing/generate.hpp"

#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "app/detached_thread.hpp"
#include "app/job_state.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/file_worker.hpp"

namespace hashgen {

namespace {

// Everything the file worker is given; the thread owns all of it.
struct FileJob {
    std::filesystem::path path;
    HashAlgorithm algorithm;
    WorkBuffer buffer;
    Sender<ProgressUpdate> progress_sender;
    Sender<FileHashResult> result_sender;
};

void generate_from_text(AppState& state, HashAlgorithm algorithm) {
    auto digest = try_digest_text(algorithm, state.input_text);
    // A refusal clears any earlier output, so a stale digest is not shown beside the failure.
    if (const auto* refusal = std::get_if<DigestRefusal>(&digest)) {
        // No library on this system will compute it (a FIPS-only configuration).
        state.output_text.clear();
        state.status_message = "Hash generation failed - " + refusal_text(*refusal);
        return;
    }
    state.output_text = std::move(std::get<std::string>(digest));
    state.status_message = std::string(display_name(algorithm)) + " hash generated";
}

void generate_from_file(AppState& state, HashAlgorithm algorithm, Clock::time_point now) {
    if (!state.selected_file) {
        state.error_message = "No file selected";
        state.status_message = "Hash generation failed";
        return;
    }
    if (!state.work_buffer) {
        state.error_message =
            "No memory buffer allocated. Go to Settings to allocate memory first.";
        state.status_message = "Hash generation failed - no buffer allocated";
        return;
    }
    // The buffer leaves the state for the worker, so the check above stops another file hash until
    // it is given back; reset leaves the optional empty rather than holding a moved-from buffer.
    WorkBuffer buffer = std::move(*state.work_buffer);
    state.work_buffer.reset();

    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();

    // Kept so a refused thread can leave the record as it was.
    std::optional<Clock::duration> earlier_duration = state.last_hash_duration;
    std::string earlier_elapsed_text = state.elapsed_text;

    begin_file_hash(state, std::move(result_receiver), std::move(progress_receiver), now);
    state.status_message = "Generating " + std::string(display_name(algorithm)) + " hash... 0%";

    // The job is passed to start_detached as a named pointer, and the catch below reads the buffer
    // back from it.
    auto job =
        std::make_unique<FileJob>(FileJob{*state.selected_file, algorithm, std::move(buffer),
                                          std::move(progress_sender), std::move(result_sender)});
    try {
        start_detached(job, [](FileJob running) {
            run_file_worker(std::move(running.path), running.algorithm, std::move(running.buffer),
                            std::move(running.progress_sender), std::move(running.result_sender));
        });
    } catch (const std::system_error& error) {
        // Nothing runs: give the buffer back and leave no job half-started.
        state.work_buffer = std::move(job->buffer);
        // The saved duration and elapsed text are restored after end_file_hash, so they are what
        // remains whatever it sets.
        end_file_hash(state);
        state.last_hash_duration = earlier_duration;
        state.elapsed_text = std::move(earlier_elapsed_text);
        state.error_message = "Could not start the hashing thread: " + error.code().message() +
                              " (os error " + std::to_string(error.code().value()) + ")";
        state.status_message = "Hash generation failed - could not start the hashing thread";
    }
}

}  // namespace

void generate(AppState& state, HashAlgorithm algorithm, Clock::time_point now) {
    // A running job holds the buffer and channels, so a second request is dropped, not queued.
    if (state.is_hashing) {
        return;
    }
    state.error_message.reset();
    state.compare_result.reset();
    switch (state.mode) {
        case Mode::TextHash:
            generate_from_text(state, algorithm);
            break;
        case Mode::FileHash:
            generate_from_file(state, algorithm, now);
            break;
        // Settings has nothing to hash, so only the clearing above takes effect.
        case Mode::Settings:
            break;
    }
}

}  // namespace hashgen
