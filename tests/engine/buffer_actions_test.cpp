/*
 * Covers the background work-buffer allocation and its synchronous counterpart. start_allocation
 * drops the current buffer, marks the state as allocating, and hands a receiver to the state while
 * a worker builds the new buffer. The worker sends one AllocationOutcome and then closes its end.
 * reallocate_work_buffer does the same work inline and never touches the general status line.
 */
#include "buffer/buffer_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "app/app_state.hpp"
#include "buffer/allocation_worker.hpp"
#include "buffer/work_buffer.hpp"
#include "hash_run.hpp"
#include "support/wait_until.hpp"

namespace hashgen {
namespace {

using test_support::all_zero;

// The fixture starts from a 1 MB buffer with 16 MB selected and a hash status set, so tests can
// see which fields a start changes.
class StartAllocation : public ::testing::Test {
  protected:
    StartAllocation() {
        state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
        state.status_message = "MD5 hash generated";
        state.allocated_buffer_mb = 1;
        state.selected_buffer_mb = 16;
    }
    AppState state;
};

TEST_F(StartAllocation, ReleasesTheOldBufferAndShowsTheJobAtOnce) {
    start_allocation(state);
    // The old buffer is released at once rather than when the outcome arrives.
    EXPECT_FALSE(state.work_buffer);
    EXPECT_TRUE(state.is_allocating);
    EXPECT_EQ(state.buffer_status, "Allocating 16 MB...");
    ASSERT_TRUE(state.allocation_receiver);
    EXPECT_EQ(state.status_message, "MD5 hash generated");
    // allocated_buffer_mb keeps the old size until an outcome is applied; start_allocation alone
    // never updates it.
    EXPECT_EQ(state.allocated_buffer_mb, 1u);

    auto outcome = test_support::wait_for(*state.allocation_receiver);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->success);
    EXPECT_EQ(outcome->message, "Successfully allocated 16 MB");
    ASSERT_TRUE(outcome->buffer);
    EXPECT_EQ(outcome->buffer->size(), 16u * kBytesPerMb);
    EXPECT_TRUE(all_zero(*outcome->buffer));
    // One message per job: the worker has closed its end.
    EXPECT_FALSE(state.allocation_receiver->try_receive());
}

// While is_allocating is set, a second start is ignored: the 32 MB selection never replaces the
// running 16 MB job or its receiver.
TEST_F(StartAllocation, SecondStartWhileOneRunsChangesNothing) {
    start_allocation(state);
    state.selected_buffer_mb = 32;
    start_allocation(state);
    EXPECT_EQ(state.buffer_status, "Allocating 16 MB...");
    ASSERT_TRUE(state.allocation_receiver);
    auto outcome = test_support::wait_for(*state.allocation_receiver);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, "Successfully allocated 16 MB");
}

// resident_bytes measures the process, so the 48 MB and 16 MB bounds leave slack around the 64 MB
// block.
TEST(AllocationWorker, OutcomeForAGoneReceiverIsDroppedWithItsBuffer) {
    const std::uint64_t before = test_support::resident_bytes();
    {
        // The block is resident while the outcome holds it...
        auto [sender, receiver] = make_channel<AllocationOutcome>();
        // The worker runs on the calling thread here, so its outcome is already queued when
        // try_receive is called.
        run_allocation_worker(std::move(sender), 64);
        std::optional<AllocationOutcome> outcome = receiver.try_receive();
        ASSERT_TRUE(outcome && outcome->buffer);
        EXPECT_GE(test_support::resident_bytes(), before + 48 * kBytesPerMb);
    }
    // ...and goes with an outcome nobody receives: the worker returns and
    // holds nothing.
    auto [sender, receiver] = make_channel<AllocationOutcome>();
    { auto gone = std::move(receiver); }
    // The send fails because the receiver is gone, and the outcome and its 64 MB buffer are
    // destroyed before the worker returns.
    run_allocation_worker(std::move(sender), 64);
    EXPECT_LT(test_support::resident_bytes(), before + 16 * kBytesPerMb)
        << "the 64 MB block outlived the worker";
}

TEST(ReallocateWorkBuffer, CreatesTheSameSizeAndKeepsTheStatusLine) {
    AppState state;
    state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    state.status_message = "Hash generation completed in 5ms";
    // Runs synchronously, so the result is checked right away with no receiver.
    reallocate_work_buffer(state, 3);
    ASSERT_TRUE(state.work_buffer);
    EXPECT_EQ(state.work_buffer->size(), 3u * kBytesPerMb);
    EXPECT_TRUE(all_zero(*state.work_buffer));
    EXPECT_EQ(state.allocated_buffer_mb, 3u);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 3 MB");
    EXPECT_EQ(state.status_message, "Hash generation completed in 5ms");
    EXPECT_FALSE(state.is_allocating);
}

}  // namespace
}  // namespace hashgen
