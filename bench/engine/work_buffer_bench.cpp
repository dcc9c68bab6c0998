// create_work_buffer (reserve, then make every byte a resident zero) against
// a memset of a block of the same size that is already resident.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <variant>

#include "buffer/work_buffer.hpp"

namespace {

// Each iteration both creates and releases the buffer, because created is destroyed at the end of
// the loop body, so the release is timed too.
void BM_CreateWorkBuffer(benchmark::State& state) {
    const auto mb = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        auto created = hashgen::create_work_buffer(mb);
        // std::get throws if creation returned an error string instead of a buffer.
        benchmark::DoNotOptimize(std::get<hashgen::WorkBuffer>(created).bytes().data());
    }
    // Each iteration counts mb times kBytesPerMb bytes, matching the memset case, which counts the
    // same size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(mb * hashgen::kBytesPerMb));
}

void BM_MemsetResidentBlock(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) * hashgen::kBytesPerMb;
    auto block = std::make_unique<std::byte[]>(size);  // value-initialised: touched once
    for (auto _ : state) {
        std::memset(block.get(), 0, size);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

constexpr std::int64_t kSmallest = 16;
constexpr std::int64_t kLargest = 2048;

// Multiplier 2 between 16 and 2048 gives eight sizes: 16, 32, 64, 128, 256, 512, 1024 and 2048 MB.
// Real time is measured instead of the thread's CPU time.
BENCHMARK(BM_CreateWorkBuffer)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MemsetResidentBlock)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
