/*
 * Checks the helpers that attach a file-hash job or an allocation job to an AppState and detach it
 * again. Each test builds channels with make_channel, hands the receiving ends to a begin call,
 * and checks the flags, timing fields and progress that the call sets. After the matching end
 * call, sends on the kept senders return false, which shows that the state let go of its
 * receivers. For hashing, the end call clears the start time and progress but keeps the elapsed
 * text and the last duration.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "app/job_state.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;

// Seven hours past the clock's epoch, so it can never equal a default time_point. This lets the
// test tell a set hash_start from an empty one.
const Clock::time_point kStart = Clock::time_point{} + 7h;

// The one rule the begin/end pairs keep.
void expect_flags_match_receivers(const AppState& state) {
    EXPECT_EQ(state.is_hashing, state.result_receiver.has_value());
    EXPECT_EQ(state.is_hashing, state.progress_receiver.has_value());
    EXPECT_EQ(state.is_allocating, state.allocation_receiver.has_value());
}

TEST(FileHashJob, BeginStartsTheRunningTimeAndForgetsTheLastDuration) {
    AppState state;
    // These are left over from an earlier run, so the test can show that begin resets each one.
    state.last_hash_duration = 1500ms;
    state.elapsed_text = "1.500s";
    state.progress_percent = 12.0f;
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();

    begin_file_hash(state, std::move(result_receiver), std::move(progress_receiver), kStart);
    EXPECT_TRUE(state.is_hashing);
    expect_flags_match_receivers(state);
    EXPECT_EQ(state.hash_start, kStart);
    EXPECT_EQ(state.elapsed_text, "0s");
    EXPECT_FALSE(state.last_hash_duration.has_value());
    EXPECT_FLOAT_EQ(state.progress_percent, 0.0f);
    // The kept receivers are the worker's counterparts.
    ASSERT_TRUE(progress_sender.send({3.0f}));
    EXPECT_FLOAT_EQ(state.progress_receiver->try_receive()->percent, 3.0f);
    // Only the arrival of the result is checked, so the digest text is arbitrary.
    ASSERT_TRUE(result_sender.send(HashSucceeded{"00"}));
    EXPECT_TRUE(state.result_receiver->try_receive().has_value());
}

TEST(FileHashJob, EndLetsTheWorkersMessagesGoNowhereAndKeepsTheTiming) {
    AppState state;
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    begin_file_hash(state, std::move(result_receiver), std::move(progress_receiver), kStart);
    // These are values a running job would have written, set after begin so that end's effect on
    // each one shows. Progress must go back to 0, while the text and the duration stay.
    state.progress_percent = 55.0f;
    state.elapsed_text = "4.000s";
    state.last_hash_duration = 4s;

    end_file_hash(state);
    EXPECT_FALSE(state.is_hashing);
    expect_flags_match_receivers(state);
    EXPECT_FALSE(state.hash_start.has_value());
    EXPECT_FLOAT_EQ(state.progress_percent, 0.0f);
    EXPECT_EQ(state.elapsed_text, "4.000s");
    EXPECT_EQ(state.last_hash_duration, Clock::duration(4s));
    // send returns false once the receiving end is gone. This is how the test sees that end
    // dropped the receiver and did not only clear the flag.
    EXPECT_FALSE(progress_sender.send({60.0f}));
    EXPECT_FALSE(result_sender.send(HashSucceeded{"00"}));
}

TEST(AllocationJob, BeginKeepsTheReceiverAndEndLetsTheOutcomeGoNowhere) {
    AppState state;
    auto [sender, receiver] = make_channel<AllocationOutcome>();
    begin_allocation(state, std::move(receiver));
    EXPECT_TRUE(state.is_allocating);
    expect_flags_match_receivers(state);
    // Starting an allocation must not mark hashing as running.
    EXPECT_FALSE(state.is_hashing);

    end_allocation(state);
    EXPECT_FALSE(state.is_allocating);
    expect_flags_match_receivers(state);
    // The outcome's fields are arbitrary; only the false return matters.
    EXPECT_FALSE(sender.send({false, "late", std::nullopt}));
}

}  // namespace
}  // namespace hashgen
