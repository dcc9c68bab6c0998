#include "buffer/work_buffer.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>

#include "hash_run.hpp"
#include "support/child_process.hpp"
#include "support/wait_until.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using test_support::all_zero;

static_assert(!std::is_copy_constructible_v<WorkBuffer>);
static_assert(!std::is_copy_assignable_v<WorkBuffer>);
static_assert(std::is_nothrow_move_constructible_v<WorkBuffer>);

TEST(WorkBuffer, HasExactlyTheRequestedMebibytesAllZero) {
    for (std::uint64_t mb : {1u, 3u, 16u}) {
        SCOPED_TRACE(mb);
        auto created = create_work_buffer(mb);
        ASSERT_TRUE(std::holds_alternative<WorkBuffer>(created));
        const auto& buffer = std::get<WorkBuffer>(created);
        EXPECT_EQ(buffer.size(), mb * kBytesPerMb);
        EXPECT_TRUE(all_zero(buffer));
    }
}

TEST(WorkBuffer, ZeroMegabytesIsAnEmptyBuffer) {
    auto created = create_work_buffer(0);
    ASSERT_TRUE(std::holds_alternative<WorkBuffer>(created));
    EXPECT_EQ(std::get<WorkBuffer>(created).size(), 0u);
    EXPECT_TRUE(std::get<WorkBuffer>(created).bytes().empty());
}

TEST(WorkBuffer, ByteCountAboveTheSignedLimitIsACapacityError) {
    constexpr std::uint64_t kLargestFitting =
        std::numeric_limits<std::int64_t>::max() / kBytesPerMb;
    // The first size over the limit, and one whose byte count would wrap to 0.
    for (std::uint64_t mb :
         {kLargestFitting + 1, std::uint64_t{1} << 44, std::numeric_limits<std::uint64_t>::max()}) {
        SCOPED_TRACE(mb);
        auto created = create_work_buffer(mb);
        ASSERT_TRUE(std::holds_alternative<std::string>(created));
        EXPECT_EQ(std::get<std::string>(created),
                  "memory allocation failed because the computed capacity exceeded the "
                  "collection's maximum");
    }
    // Within the limit but far beyond any machine: the allocator refuses.
    auto refused = create_work_buffer(kLargestFitting);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused),
              "memory allocation failed because the memory allocator returned an error");
}

TEST(WorkBuffer, MovingHandsOverTheBlockAndEmptiesTheSource) {
    auto source = std::get<WorkBuffer>(create_work_buffer(1));
    source.bytes()[5] = std::byte{42};
    const std::byte* block = source.bytes().data();

    WorkBuffer moved(std::move(source));
    EXPECT_EQ(source.size(), 0u);  // NOLINT(bugprone-use-after-move): the point of the test
    EXPECT_EQ(moved.bytes().data(), block);
    EXPECT_EQ(moved.bytes()[5], std::byte{42});

    auto other = std::get<WorkBuffer>(create_work_buffer(2));
    other = std::move(moved);  // the 2 MB block is released, the 1 MB one taken
    EXPECT_EQ(other.size(), kBytesPerMb);
    EXPECT_EQ(other.bytes().data(), block);
    EXPECT_EQ(moved.size(), 0u);  // NOLINT(bugprone-use-after-move)
}

// Filling a large block must not keep the memory map locked throughout:
// another thread that maps and frees memory (the UI thread does, every
// frame) gets through while the block is still being filled. The filler runs
// at idle priority on this thread's core, so it only fills while this thread
// sleeps or waits: the fill is seen under way however loaded the machine is.
TEST(WorkBuffer, OtherThreadsMapMemoryWhileALargeBlockIsFilled) {
    cpu_set_t own_cores;
    ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof own_cores, &own_cores), 0);
    cpu_set_t one_core;
    CPU_ZERO(&one_core);
    CPU_SET(::sched_getcpu(), &one_core);
    ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof one_core, &one_core), 0);
    // Small pages: the fill takes long enough to watch. Both restored below.
    ASSERT_EQ(::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    const std::uint64_t before = test_support::resident_bytes();
    std::atomic<bool> finished{false};
    std::thread filler([&] {  // inherits the one core
        const sched_param idle{};
        EXPECT_EQ(::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle), 0);
        WorkBufferOrError buffer = create_work_buffer(1024);
        finished = true;
        EXPECT_TRUE(std::holds_alternative<WorkBuffer>(buffer));
    });
    test_support::wait_until(
        [&] { return finished || test_support::resident_bytes() >= before + 64 * kBytesPerMb; },
        60s, 1ms);
    const bool started_before_end = !finished;
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) {
        ::munmap(page, 4096);
    }
    // Most of the block was still to be filled when the mapping got through.
    const std::uint64_t resident_then = test_support::resident_bytes();
    filler.join();
    ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    ::pthread_setaffinity_np(::pthread_self(), sizeof own_cores, &own_cores);
    ASSERT_NE(page, MAP_FAILED);
    ASSERT_TRUE(started_before_end) << "the fill ended before 64 MB were resident";
    EXPECT_LT(resident_then, before + 512 * kBytesPerMb)
        << "mmap and munmap waited for the whole fill";
}

// The address-space cap is applied inside the child, above the sanitizer
// shadow it already holds, so this runs in every build.
TEST(WorkBuffer, RefusedAllocationIsReportedNotFatal) {
    auto child =
        test_support::run_child({test_support::engine_probe_path(), "alloc-limited", "2048"});
    ASSERT_EQ(child.exit_code, 0);
    const std::string refused =
        "Failed to allocate 2048 MB: memory allocation failed because the memory allocator "
        "returned an error";
    EXPECT_EQ(child.lines,
              (std::vector<std::string>{
                  "create memory allocation failed because the memory allocator returned an error",
                  "outcome success=0 buffer=0 message=" + refused,
                  "realloc buffer=0 allocating=0 allocated_mb=16",
                  "realloc buffer_status=" + refused,
                  "realloc status_message=",
              }));
}

}  // namespace
}  // namespace hashgen
