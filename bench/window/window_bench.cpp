// The program in a real window on a private virtual display:
// - StartToFirstFrame: from starting the process to its first frame on screen;
// - IdleCpu: CPU ticks used while nothing happens (should be 0);
// - BusyRedraw: while a large file is hashed, the frame rate, the CPU share
//   of drawing (UI thread plus the software renderer's threads) and of the
//   hashing worker, and the hashing speed.
// Run: build/release/bench/window/window_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/file_dialog_driver.hpp"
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

struct ThreadTicks {
    std::string name;
    long ticks = 0;
};

std::map<long, ThreadTicks> thread_ticks(pid_t pid) {
    std::map<long, ThreadTicks> threads;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream comm(task.path() / "comm");
        ThreadTicks entry;
        std::getline(comm, entry.name);
        entry.ticks = cpu_ticks_of_stat(task.path() / "stat");
        threads[std::stol(task.path().filename().string())] = entry;
    }
    return threads;
}

// The percentage in "Generating hash... 4.9% (7.828s)".
std::optional<double> progress_of(const WidgetRecordList& widgets) {
    const auto status = status_text(widgets);
    const std::string prefix = "Generating hash... ";
    if (!status || !status->starts_with(prefix)) {
        return std::nullopt;
    }
    return std::stod(status->substr(prefix.size()));
}

void BusyRedraw(benchmark::State& state) {
    const XvfbSession& x = session();
    ProbeApp app(x, true);
    TempDir folder;
    const auto file = folder.path() / "huge.bin";
    constexpr std::uintmax_t kFileBytes = std::uintmax_t{64} << 30;  // sparse: no disk used
    std::ofstream{file};
    std::filesystem::resize_file(file, kFileBytes);
    if (!open_file_hash_screen_with_buffer(app)) {
        state.SkipWithError("cannot prepare the File Hash screen");
        return;
    }
    app.click(WidgetKind::Button, "Select File");
    if (!choose_in_file_dialog(x, app.process().pid(), app.window(), file)) {
        state.SkipWithError("cannot choose the file");
        return;
    }
    app.click(WidgetKind::Button, "SHA-256");
    if (!app.wait_for([](const WidgetRecordList& w) { return progress_of(w).value_or(0) > 0; })) {
        state.SkipWithError("the hash did not start");
        return;
    }

    const pid_t pid = app.process().pid();
    const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (auto _ : state) {
        const auto threads_before = thread_ticks(pid);
        const auto frames_before = app.frames_drawn().value_or(0);
        const double progress_before = progress_of(app.widgets()).value_or(0);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(5s);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto threads_after = thread_ticks(pid);
        const auto frames_after = app.frames_drawn().value_or(0);
        const double progress_after = progress_of(app.widgets()).value_or(0);

        long drawing = 0;
        long worker = 0;
        for (const auto& [tid, after] : threads_after) {
            const auto before = threads_before.find(tid);
            const long used =
                after.ticks - (before != threads_before.end() ? before->second.ticks : 0);
            if (tid == pid || after.name.starts_with("llvmpipe")) {
                drawing += used;
            } else {
                worker = std::max(worker, used);
            }
        }
        state.counters["frames_per_s"] =
            static_cast<double>(frames_after - frames_before) / seconds;
        state.counters["drawing_cpu_%"] =
            100.0 * static_cast<double>(drawing) / ticks_per_second / seconds;
        state.counters["worker_cpu_%"] =
            100.0 * static_cast<double>(worker) / ticks_per_second / seconds;
        state.counters["hash_GB_per_s"] = (progress_after - progress_before) / 100.0 *
                                          static_cast<double>(kFileBytes) / 1e9 / seconds;
    }
    app.close();
}
BENCHMARK(BusyRedraw)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hashgen::window_test

BENCHMARK_MAIN();
