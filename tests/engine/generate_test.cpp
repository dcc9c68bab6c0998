/*
 * Tests generate for both text input and selected files. For text, it checks the digest, the
 * status line, and that an earlier error and compare result are cleared. For files, it checks the
 * refusals and the busy state set when a job starts. It also checks that progress and the result
 * arrive over two channels, and that the buffer lent to the worker is unmapped and later
 * re-created. A fixed time point, kNow, is passed as the current time so hash_start can be
 * compared exactly. The last test runs the probe in a child that may create no thread and compares
 * every line it prints.
 */
#include "hashing/generate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/app_state.hpp"
#include "app/job_state.hpp"
#include "buffer/buffer_actions.hpp"
#include "buffer/work_buffer.hpp"
#include "hash_run.hpp"
#include "support/child_process.hpp"
#include "support/fake_jobs.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"

namespace hashgen {
namespace {

// Five hours past the clock's epoch, so subtracting a second in a later test still gives a time
// after the epoch.
const Clock::time_point kNow = Clock::time_point{} + std::chrono::hours(5);

TEST(GenerateText, HashesTheInputAndNamesTheAlgorithm) {
    AppState state;
    // Leftovers of an earlier run, which a text hash must clear.
    state.error_message = "Error generating hash: earlier";
    state.compare_result = true;
    generate(state, HashAlgorithm::Sha256, kNow);
    EXPECT_EQ(state.output_text,
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(state.status_message, "SHA-256 hash generated");
    EXPECT_FALSE(state.error_message);
    EXPECT_FALSE(state.compare_result);
    EXPECT_FALSE(state.is_hashing);
    EXPECT_FALSE(state.hash_start);
    EXPECT_EQ(state.elapsed_text, "");

    // Non-ASCII UTF-8 input: the expected digest is digest_text over the same bytes, so the test
    // checks that generate hashes the text bytes unchanged.
    state.input_text = "h\xc3\xa9llo";
    generate(state, HashAlgorithm::Crc32, kNow);
    EXPECT_EQ(state.output_text, digest_text(HashAlgorithm::Crc32, "h\xc3\xa9llo"));
    EXPECT_EQ(state.status_message, "CRC32 hash generated");
}

// In either mode, a running fake file hash makes generate a no-op: nothing is cleared or replaced,
// and hash_start keeps the fake job's start time.
TEST(Generate, DoesNothingWhileAFileHashRuns) {
    for (Mode mode : {Mode::TextHash, Mode::FileHash}) {
        AppState state;
        state.mode = mode;
        const Clock::time_point started = kNow - std::chrono::seconds(1);
        test_support::FakeFileHash job = test_support::start_fake_file_hash(state, started);
        state.input_text = "abc";
        state.output_text = "earlier";
        state.error_message = "Error generating hash: earlier";
        state.compare_result = false;
        state.status_message = "Generating hash... 42.0% (1.000s)";
        generate(state, HashAlgorithm::Md5, kNow);
        EXPECT_EQ(state.output_text, "earlier");
        EXPECT_EQ(state.error_message, "Error generating hash: earlier");
        EXPECT_EQ(state.compare_result, false);
        EXPECT_EQ(state.status_message, "Generating hash... 42.0% (1.000s)");
        EXPECT_EQ(state.hash_start, started);
        // The fake job's send still succeeds, which shows generate neither dropped nor replaced
        // the state's result receiver.
        EXPECT_TRUE(job.result.send(HashSucceeded{"still the running job's"}));
    }
}

TEST(Generate, OnTheSettingsScreenOnlyClearsTheOldOutcome) {
    AppState state;
    state.mode = Mode::Settings;
    state.error_message = "x";
    state.compare_result = true;
    state.status_message = "Ready?";
    generate(state, HashAlgorithm::Md5, kNow);
    EXPECT_FALSE(state.error_message);
    EXPECT_FALSE(state.compare_result);
    EXPECT_EQ(state.status_message, "Ready?");
    EXPECT_EQ(state.output_text, "");
}

struct RefusedCase {
    bool file;
    bool buffer;
    const char* error_message;
    const char* status_message;
};

// A missing file is reported whether or not a buffer exists; the missing buffer matters only once
// a file is chosen. The chosen path need not exist, because the missing buffer is reported
// instead.
TEST(GenerateFile, RefusesWithoutAFileFirstThenWithoutABuffer) {
    const RefusedCase cases[] = {
        {false, false, "No file selected", "Hash generation failed"},
        {false, true, "No file selected", "Hash generation failed"},
        {true, false, "No memory buffer allocated. Go to Settings to allocate memory first.",
         "Hash generation failed - no buffer allocated"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.error_message);
        AppState state;
        state.mode = Mode::FileHash;
        state.output_text = "earlier digest";
        state.compare_result = true;
        if (refused.file) {
            state.selected_file = "/nonexistent/file.bin";
        }
        if (refused.buffer) {
            state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
        }
        generate(state, HashAlgorithm::Sha1, kNow);
        EXPECT_EQ(state.error_message, refused.error_message);
        EXPECT_EQ(state.status_message, refused.status_message);
        EXPECT_FALSE(state.compare_result);
        // A refusal leaves the previous digest and the file and buffer choices as they were, and
        // starts no job fields.
        EXPECT_EQ(state.output_text, "earlier digest");
        EXPECT_EQ(state.selected_file.has_value(), refused.file);
        EXPECT_EQ(state.work_buffer.has_value(), refused.buffer);
        EXPECT_FALSE(state.is_hashing);
        EXPECT_FALSE(state.result_receiver);
        EXPECT_FALSE(state.progress_receiver);
        EXPECT_FALSE(state.hash_start);
    }
}

class GenerateFileJob : public ::testing::Test {
  protected:
    GenerateFileJob() {
        // 2.5 MB is not a whole number of 1 MB buffers, so the last read is a partial one.
        bytes = test_support::patterned_bytes(5 * kBytesPerMb / 2);
        test_support::write_file(dir / "input.bin", bytes);
        state.mode = Mode::FileHash;
        state.selected_file = dir / "input.bin";
        state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
        state.allocated_buffer_mb = 1;
        state.output_text = "earlier digest";
        state.error_message = "Error generating hash: earlier";
        // An earlier run's duration and elapsed text, which starting a job resets to no duration
        // and "0s".
        state.last_hash_duration = std::chrono::seconds(3);
        state.elapsed_text = "3.000s";
    }

    test_support::TempDir dir;
    std::vector<std::byte> bytes;
    AppState state;
};

// The whole road: the job starts with the busy state set, the worker's
// progress and result come back over the channels, the buffer is re-created.
TEST_F(GenerateFileJob, RunsTheWorkerAndDeliversProgressThenTheDigest) {
    // The address is kept so the test can later check that the worker unmapped the block; generate
    // lends the buffer away and leaves work_buffer empty.
    const void* lent_block = state.work_buffer->bytes().data();
    generate(state, HashAlgorithm::Crc32, kNow);

    EXPECT_TRUE(state.is_hashing);
    EXPECT_EQ(state.progress_percent, 0.0f);
    EXPECT_EQ(state.hash_start, kNow);
    EXPECT_FALSE(state.last_hash_duration);
    EXPECT_EQ(state.elapsed_text, "0s");
    EXPECT_EQ(state.status_message, "Generating CRC32 hash... 0%");
    EXPECT_EQ(state.output_text, "earlier digest");
    EXPECT_FALSE(state.error_message);
    EXPECT_FALSE(state.work_buffer);
    EXPECT_EQ(state.selected_file, dir / "input.bin");
    ASSERT_TRUE(state.result_receiver);
    ASSERT_TRUE(state.progress_receiver);

    auto result = test_support::wait_for(*state.result_receiver);
    ASSERT_TRUE(result);
    EXPECT_EQ(test_support::describe(*result), "ok " + digest_text(HashAlgorithm::Crc32, bytes));
    // All progress was sent before the result, and the worker let go of the
    // buffer before sending it.
    std::vector<float> progress;
    while (auto update = state.progress_receiver->try_receive()) {
        progress.push_back(update->percent);
    }
    // 0 before any read, then after 1, 2 and 2.5 MB of 2.5 MB: 40, 80 and 100.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 40.0f, 80.0f, 100.0f}));
    // Disconnected means the worker's progress sender is gone, so no more progress can come.
    EXPECT_EQ(state.progress_receiver->status(), ReceiveStatus::Disconnected);
    EXPECT_FALSE(test_support::is_mapped(lent_block));

    // The worker does not hand the buffer back; it is created anew at allocated_buffer_mb, here 1
    // MB, which is kBytesPerMb bytes.
    reallocate_work_buffer(state, state.allocated_buffer_mb);
    ASSERT_TRUE(state.work_buffer);
    EXPECT_EQ(state.work_buffer->size(), kBytesPerMb);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 1 MB");
}

// A job ended early (a mode change) may still have its worker running: what
// that worker sends later never reaches the next job.
TEST_F(GenerateFileJob, LateMessagesOfAnEndedJobNeverReachTheNextOne) {
    // The buffer is kept out of the fake job and put back after end_file_hash, so the real
    // generate has one to lend.
    WorkBuffer kept = std::move(*state.work_buffer);
    test_support::FakeFileHash earlier = test_support::start_fake_file_hash(state, kNow);
    end_file_hash(state);
    state.work_buffer = std::move(kept);
    generate(state, HashAlgorithm::Md5, kNow);
    ASSERT_TRUE(state.is_hashing);
    // Both sends fail: end_file_hash dropped the old receivers, and the new job has channels of
    // its own, so stale messages cannot show up as the new job's result or progress.
    EXPECT_FALSE(earlier.result.send(HashSucceeded{"stale"}));
    EXPECT_FALSE(earlier.progress.send(ProgressUpdate{1.0f}));
    auto result = test_support::wait_for(*state.result_receiver);
    ASSERT_TRUE(result);
    EXPECT_EQ(test_support::describe(*result), "ok " + digest_text(HashAlgorithm::Md5, bytes));
}

TEST_F(GenerateFileJob, MissingFileComesBackAsTheWorkersErrorText) {
    state.selected_file = dir / "vanished.bin";
    generate(state, HashAlgorithm::Sha384, kNow);
    ASSERT_TRUE(state.is_hashing);
    auto result = test_support::wait_for(*state.result_receiver);
    ASSERT_TRUE(result);
    // The worker's error text carries the OS message with errno 2.
    EXPECT_EQ(test_support::describe(*result), "error No such file or directory (os error 2)");
    // The failed open sends no progress at all.
    EXPECT_FALSE(state.progress_receiver->try_receive());
}

// The child runs as an unprivileged user allowed no new thread at all.
TEST(ThreadRefused, ActionsLeaveNothingHalfStarted) {
    // setpriv runs the probe as user and group 65534 with no supplementary groups, so the process
    // limit of 0 applies. Leak checking is off because it needs a thread of its own.
    test_support::TempDir dir;
    test_support::write_file(dir / "input.bin", test_support::patterned_bytes(10));
    const auto child = test_support::run_child(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
         test_support::engine_probe_path(), "no-threads", (dir / "input.bin").string()},
        {test_support::without_leak_check()});
    ASSERT_EQ(child.exit_code, 0);
    // errno 11 is EAGAIN, which thread creation returns under that limit.
    const std::string refused =
        "Failed to allocate 16 MB: could not start the allocation thread: "
        "Resource temporarily unavailable (os error 11)";
    EXPECT_EQ(child.lines,
              (std::vector<std::string>{
                  "allocation buffer=0 allocating=0 allocated_mb=16",
                  "allocation buffer_status=" + refused,
                  "allocation status_message=" + refused,
                  "allocation receiver=0",
                  "generate hashing=0 buffer_bytes=2097152 receivers=00 start=0",
                  "generate elapsed=1.500s last_duration_ms=1500",
                  "generate error_message=Could not start the hashing thread: Resource "
                  "temporarily unavailable (os error 11)",
                  "generate status_message=Hash generation failed - could not start the hashing "
                  "thread",
              }));
}

}  // namespace
}  // namespace hashgen
