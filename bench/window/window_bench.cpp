// The program in a real window on a private virtual display:
// - StartToFirstFrame: from starting the process to its first frame on screen;
// - IdleCpu: CPU ticks used while nothing happens (should be 0).
// Run: build/release/bench/window/window_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "support/probe_app.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"
#include "support/xvfb_session.hpp"

namespace hashgen::window_test {
namespace {

const XvfbSession& session() {
    // One display for every benchmark of this run.
    static const auto display = std::make_unique<XvfbSession>();
    return *display;
}

void StartToFirstFrame(benchmark::State& state) {
    const XvfbSession& x = session();
    for (auto _ : state) {
        TempDir folder;
        const auto record = folder.path() / "widgets.txt";
        const auto start = std::chrono::steady_clock::now();
        ChildProcess probe({probe_path().string(), record.string()}, x.environment());
        // The probe writes its record right after the first frame is swapped.
        if (!wait_until([&] { return std::filesystem::exists(record); }, kWindowTimeout, 1ms)) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        probe.kill_now();
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void IdleCpu(benchmark::State& state) {
    const XvfbSession& x = session();
    ProbeApp app(x);
    std::this_thread::sleep_for(1s);
    long ticks = 0;
    for (auto _ : state) {
        const long before = cpu_ticks(app.process().pid());
        std::this_thread::sleep_for(5s);
        ticks += cpu_ticks(app.process().pid()) - before;
    }
    state.counters["ticks_per_5s"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hashgen::window_test

BENCHMARK_MAIN();
