#include "buffer/work_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "child_process.hpp"

namespace hashgen {
namespace {

static_assert(!std::is_copy_constructible_v<WorkBuffer>);
static_assert(!std::is_copy_assignable_v<WorkBuffer>);
static_assert(std::is_nothrow_move_constructible_v<WorkBuffer>);

bool all_zero(const WorkBuffer& buffer) {
    const auto bytes = buffer.bytes();
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

TEST(WorkBuffer, HasExactlyTheRequestedMebibytesAllZero) {
    for (std::uint64_t mb : {1u, 3u, 16u}) {
        SCOPED_TRACE(mb);
        auto created = create_work_buffer(mb);
        ASSERT_TRUE(std::holds_alternative<WorkBuffer>(created));
        const auto& buffer = std::get<WorkBuffer>(created);
        EXPECT_EQ(buffer.size(), mb * 1'048'576u);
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
    constexpr std::uint64_t kLargestFitting = std::numeric_limits<std::int64_t>::max() / 1'048'576;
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
    EXPECT_EQ(other.size(), 1'048'576u);
    EXPECT_EQ(other.bytes().data(), block);
    EXPECT_EQ(moved.size(), 0u);  // NOLINT(bugprone-use-after-move)
}

// The address-space cap is applied inside the child, above the sanitizer
// shadow it already holds, so this runs in every build.
TEST(WorkBuffer, RefusedAllocationIsReportedNotFatal) {
    auto child = test::run_child({test::probe_path(), "alloc-limited", "2048"});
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
