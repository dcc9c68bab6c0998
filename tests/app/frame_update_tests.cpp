/*
 * Checks what a single frame does with messages queued on a running job's channels: every progress
 * value is drained and the last one shown, a hash result ends the job and brings the work buffer
 * back, and an allocation outcome is taken in once. Each test drives a HeadlessUi whose clock
 * moves only through advance, and holds the fake jobs' sender ends, so it fixes exactly what waits
 * before each frame. A finished job's receivers are dropped, making later sends fail; a job whose
 * senders vanish without sending stays running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "support/fake_jobs.hpp"
#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using test_support::HeadlessUi;

using FakeHashJob = test_support::FakeFileHash;

// The start is given relative to ui.now: an earlier time fixes an exact elapsed time, a later one
// tests clamping.
FakeHashJob start_fake_hash(AppState& state, Clock::time_point start) {
    state.mode = Mode::FileHash;  // where file hashes run
    return test_support::start_fake_file_hash(state, start);
}

Sender<AllocationOutcome> start_fake_allocation(AppState& state) {
    state.mode = Mode::Settings;  // where allocations run
    return test_support::start_fake_allocation(state);
}

// std::get throws std::bad_variant_access if create_work_buffer returns its other alternative, so
// a failed allocation stops the test here.
WorkBuffer buffer_of_mb(std::uint64_t mb) {
    return std::get<WorkBuffer>(create_work_buffer(mb));
}

TEST(FrameUpdate, AllQueuedProgressIsTakenAndTheLastShown) {
    HeadlessUi ui;
    FakeHashJob job = start_fake_hash(ui.state, ui.now - 2500ms);
    for (float percent : {0.0f, 10.0f, 42.46f}) {
        ASSERT_TRUE(job.progress.send({percent}));
    }
    ui.frame();
    EXPECT_FLOAT_EQ(ui.state.progress_percent, 42.46f);
    EXPECT_EQ(ui.state.elapsed_text, "2.500s");
    EXPECT_EQ(ui.state.status_message, "Generating hash... 42.5% (2.500s)");
    ASSERT_NE(ui.find("Status:"), nullptr);
    EXPECT_NE(ui.find("Generating hash... 42.5% (2.500s)", WidgetKind::Label), nullptr);
    EXPECT_TRUE(ui.state.progress_receiver.has_value());
    EXPECT_TRUE(ui.state.is_hashing);

    // Nothing new: the values stay, the running time moves on.
    ui.advance(1s);
    // With nothing queued, elapsed_text is recomputed to 3.500s while the status line keeps the
    // 2.500s written when the last progress came in.
    ui.frame();
    EXPECT_FLOAT_EQ(ui.state.progress_percent, 42.46f);
    EXPECT_EQ(ui.state.status_message, "Generating hash... 42.5% (2.500s)");
    EXPECT_EQ(ui.state.elapsed_text, "3.500s");
}

// 150 is clamped neither in the state nor in the text, which format_percent writes as 150.0.
TEST(FrameUpdate, ProgressAboveOneHundredIsKeptUnchanged) {
    HeadlessUi ui;
    FakeHashJob job = start_fake_hash(ui.state, ui.now);
    ASSERT_TRUE(job.progress.send({150.0f}));
    ui.frame();
    EXPECT_FLOAT_EQ(ui.state.progress_percent, 150.0f);
    EXPECT_EQ(ui.state.status_message, "Generating hash... 150.0% (0ms)");
}

// Two progress values and the result are sent before one frame: the result ends the job in that
// frame, clearing the start, receivers, percent and bar. 65 s is written as 1m 5s, with no
// milliseconds.
TEST(FrameUpdate, ResultArrivingWithProgressEndsTheJobInThatFrame) {
    HeadlessUi ui;
    ui.state.allocated_buffer_mb = 2;
    ui.state.selected_buffer_mb = 64;  // a different choice on Settings must not matter
    ui.state.error_message = "Error generating hash: earlier";
    FakeHashJob job = start_fake_hash(ui.state, ui.now - 65s);
    ASSERT_TRUE(job.progress.send({50.0f}));
    ASSERT_TRUE(job.progress.send({100.0f}));
    ASSERT_TRUE(job.result.send(HashSucceeded{"abc123"}));
    ui.frame();

    const AppState& state = ui.state;
    EXPECT_EQ(state.status_message, "Hash generation completed in 1m 5s");
    EXPECT_EQ(state.output_text, "abc123");
    EXPECT_FALSE(state.is_hashing);
    EXPECT_FLOAT_EQ(state.progress_percent, 0.0f);
    EXPECT_FALSE(state.hash_start.has_value());
    EXPECT_FALSE(state.result_receiver.has_value());
    EXPECT_FALSE(state.progress_receiver.has_value());
    EXPECT_EQ(state.last_hash_duration, Clock::duration(65s));
    EXPECT_EQ(state.error_message, "Error generating hash: earlier");  // only a failure sets it
    EXPECT_TRUE(ui.find_all(WidgetKind::ProgressBar).empty());
    EXPECT_NE(ui.find("Hash generation completed in 1m 5s", WidgetKind::Label), nullptr);
    EXPECT_FALSE(ui.redraw_requested());

    // The buffer comes back at the size it had, not the one selected since.
    ASSERT_TRUE(state.work_buffer.has_value());
    // Recreated at allocated_buffer_mb, 2 MB, not the 64 MB selected; buffer_status reports that
    // size.
    EXPECT_EQ(state.work_buffer->size(), 2 * kBytesPerMb);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 2 MB");
    EXPECT_EQ(state.allocated_buffer_mb, 2u);

    // The job's channels are gone: a late worker message cannot reach the state.
    EXPECT_FALSE(job.result.send(HashSucceeded{"late"}));
    EXPECT_FALSE(job.progress.send({1.0f}));
    // The frame after has nothing to take, so output and status stay as the result left them.
    ui.frame();
    EXPECT_EQ(state.output_text, "abc123");
    EXPECT_EQ(state.status_message, "Hash generation completed in 1m 5s");
}

// A start 3042 ms ago gives 3.042s in the status line, which carries both the duration and the
// worker's reason, while error_message gets the prefixed reason and the old output is cleared.
TEST(FrameUpdate, FailedFileHashClearsOutputSetsBothErrorTextsAndRecreatesTheBuffer) {
    HeadlessUi ui;
    ui.state.allocated_buffer_mb = 1;
    ui.state.output_text = "digest of the previous job";
    FakeHashJob job = start_fake_hash(ui.state, ui.now - 3s - 42ms);
    ASSERT_TRUE(job.result.send(HashFailed{"Permission denied (os error 13)"}));
    ui.frame();

    const AppState& state = ui.state;
    EXPECT_EQ(state.output_text, "");
    EXPECT_EQ(state.error_message, "Error generating hash: Permission denied (os error 13)");
    EXPECT_EQ(state.status_message,
              "Hash generation failed after 3.042s - Permission denied (os error 13)");
    EXPECT_FALSE(state.is_hashing);
    EXPECT_EQ(state.last_hash_duration, Clock::duration(3042ms));
    ASSERT_TRUE(state.work_buffer.has_value());
    EXPECT_EQ(state.work_buffer->size(), 1 * kBytesPerMb);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 1 MB");
}

// After 1234 ms the text is 1.234s; two more minutes make 121.234 s, written as 2m 1s with the
// fraction dropped.
TEST(FrameUpdate, ElapsedTextAdvancesEveryFrameWhileHashing) {
    HeadlessUi ui;
    FakeHashJob job = start_fake_hash(ui.state, ui.now);
    ui.frame();
    EXPECT_EQ(ui.state.elapsed_text, "0ms");
    ui.advance(1234ms);
    ui.frame();
    EXPECT_EQ(ui.state.elapsed_text, "1.234s");
    ui.advance(2min);
    ui.frame();
    EXPECT_EQ(ui.state.elapsed_text, "2m 1s");
    EXPECT_EQ(ui.state.status_message, "");  // no progress yet: the status line is left alone
}

// A start 10 s after the clock counts as zero, both in the running text and in the final duration.
TEST(FrameUpdate, ClockBeforeTheStartCountsAsZero) {
    HeadlessUi ui;
    FakeHashJob job = start_fake_hash(ui.state, ui.now + 10s);
    ASSERT_TRUE(job.progress.send({5.0f}));
    ui.frame();
    EXPECT_EQ(ui.state.elapsed_text, "0ms");
    EXPECT_EQ(ui.state.status_message, "Generating hash... 5.0% (0ms)");
    ASSERT_TRUE(job.result.send(HashSucceeded{"ff"}));
    ui.frame();
    EXPECT_EQ(ui.state.last_hash_duration, Clock::duration::zero());
    EXPECT_EQ(ui.state.status_message, "Hash generation completed in 0ms");
}

// Closed channels with nothing queued are not taken as an end, so the job and both receivers stay.
TEST(FrameUpdate, WorkerGoneWithoutAResultLeavesTheJobRunning) {
    HeadlessUi ui;
    { FakeHashJob job = start_fake_hash(ui.state, ui.now); }  // both senders dropped, nothing sent
    ui.frames(2);
    EXPECT_TRUE(ui.state.is_hashing);
    EXPECT_TRUE(ui.state.result_receiver.has_value());
    EXPECT_TRUE(ui.state.progress_receiver.has_value());
}

// The outcome's buffer becomes the work buffer, allocated_buffer_mb becomes 2, and the message
// goes to both buffer_status and the status line; the receiver is then dropped, so a second send
// fails and the 2 MB buffer stays.
TEST(FrameUpdate, SuccessfulAllocationIsTakenInOnce) {
    HeadlessUi ui;
    ui.state.selected_buffer_mb = 2;
    Sender<AllocationOutcome> sender = start_fake_allocation(ui.state);
    ui.frame();
    EXPECT_TRUE(ui.state.is_allocating);  // nothing arrived yet
    EXPECT_TRUE(ui.state.allocation_receiver.has_value());

    ASSERT_TRUE(sender.send({true, "Successfully allocated 2 MB", buffer_of_mb(2)}));
    ui.frame();
    const AppState& state = ui.state;
    EXPECT_FALSE(state.is_allocating);
    EXPECT_FALSE(state.allocation_receiver.has_value());
    ASSERT_TRUE(state.work_buffer.has_value());
    EXPECT_EQ(state.work_buffer->size(), 2 * kBytesPerMb);
    EXPECT_EQ(state.allocated_buffer_mb, 2u);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 2 MB");
    EXPECT_EQ(state.status_message, "Successfully allocated 2 MB");
    EXPECT_FALSE(ui.redraw_requested());

    // A second outcome of the same job has nowhere to go.
    EXPECT_FALSE(sender.send({true, "Successfully allocated 2 MB", buffer_of_mb(1)}));
    ui.frame();
    EXPECT_EQ(state.work_buffer->size(), 2 * kBytesPerMb);
}

// On failure the message reaches both texts, no buffer is held afterward, and neither the
// allocated 16 nor the selected 2048 changes.
TEST(FrameUpdate, FailedAllocationReportsAndKeepsTheSizes) {
    HeadlessUi ui;
    ui.state.allocated_buffer_mb = 16;
    ui.state.selected_buffer_mb = 2048;
    Sender<AllocationOutcome> sender = start_fake_allocation(ui.state);
    const std::string message = "Failed to allocate 2048 MB: memory allocation failed";
    ASSERT_TRUE(sender.send({false, message, std::nullopt}));
    ui.frame();
    const AppState& state = ui.state;
    EXPECT_FALSE(state.is_allocating);
    EXPECT_FALSE(state.allocation_receiver.has_value());
    EXPECT_FALSE(state.work_buffer.has_value());
    EXPECT_EQ(state.allocated_buffer_mb, 16u);
    EXPECT_EQ(state.selected_buffer_mb, 2048u);
    EXPECT_EQ(state.buffer_status, message);
    EXPECT_EQ(state.status_message, message);
}

// As with a hash job, a dropped sender with nothing sent leaves the allocation pending.
TEST(FrameUpdate, AllocationWorkerGoneWithoutAnOutcomeKeepsWaiting) {
    HeadlessUi ui;
    { Sender<AllocationOutcome> sender = start_fake_allocation(ui.state); }
    ui.frame();
    EXPECT_TRUE(ui.state.is_allocating);
    EXPECT_TRUE(ui.state.allocation_receiver.has_value());
}

// A redraw is requested only in frames with a hash or allocation pending; the frame that takes the
// result or outcome already stops requesting one. The job is scoped so its senders are gone before
// the allocation starts.
TEST(FrameUpdate, RedrawIsRequestedExactlyWhileWorkRuns) {
    HeadlessUi ui;
    ui.frame();
    EXPECT_FALSE(ui.redraw_requested());

    {
        FakeHashJob job = start_fake_hash(ui.state, ui.now);
        ui.frame();
        EXPECT_TRUE(ui.redraw_requested());
        ASSERT_TRUE(job.result.send(HashSucceeded{"00"}));
        ui.frame();
        EXPECT_FALSE(ui.redraw_requested());
    }

    Sender<AllocationOutcome> sender = start_fake_allocation(ui.state);
    ui.frame();
    EXPECT_TRUE(ui.redraw_requested());
    ASSERT_TRUE(sender.send({false, "Failed to allocate 16 MB: no", std::nullopt}));
    ui.frame();
    EXPECT_FALSE(ui.redraw_requested());
}

}  // namespace
}  // namespace hashgen
