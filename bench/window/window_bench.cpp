// The program in a real window on a private virtual display:
// - StartToFirstFrame: from starting the process to its first frame on screen;
// - IdleCpu: CPU ticks used while nothing happens (should be 0);
// With HASHGEN_BENCH_ACCESSIBILITY=1 under dbus-run-session, the start-up and
// idle figures are taken with the accessibility bridge connected.
// - BusyRedraw: while a large file is hashed, the frame rate, the CPU share
//   of drawing (UI thread plus the software renderer's threads) and of the
//   hashing worker, and the hashing speed;
// - ProgramVsBareHash: the whole program hashing a cached 2 GiB file
//   (SHA-256, 16 MB buffer) against hash_file alone on the same file with
//   the same buffer size, taking turns; the gap is what drawing costs;
// - ResidentMemory: VmRSS of the idle program, and beyond the buffer once a
//   buffer is allocated.
// - StartToFirstFrameVsBaseline: the same, taking turns with the probe of
//   another build (HASHGEN_BASELINE_PROBE=path), medians of both.
// Run: build/release/bench/window/window_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/channel.hpp"
#include "buffer/work_buffer.hpp"
#include "hashing/hash_file.hpp"
#include "support/file_dialog_driver.hpp"
#include "support/probe_app.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"
#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

using namespace std::chrono_literals;

namespace {

const XvfbSession& session() {
    // One display for every benchmark of this run.
    static const auto display = std::make_unique<XvfbSession>();
    return *display;
}

// From starting the probe at PATH to its first frame: the wall time, and the
// CPU time the process used (all its threads).
struct FirstFrame {
    double seconds = 0;
    double cpu_seconds = 0;
};

// The probe's environment. With HASHGEN_BENCH_ACCESSIBILITY=1 and a session
// bus (run the benchmark under dbus-run-session), the accessibility bridge
// connects; otherwise it stays off (NO_AT_BRIDGE=1).
Environment probe_environment(const XvfbSession& x) {
    const char* wanted = std::getenv("HASHGEN_BENCH_ACCESSIBILITY");
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (wanted == nullptr || std::string(wanted) != "1" || bus == nullptr) {
        return x.environment();
    }
    Environment environment;
    for (const std::string& variable : x.environment()) {
        if (variable != "NO_AT_BRIDGE=1") {
            environment.push_back(variable);
        }
    }
    environment.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
    return environment;
}

std::optional<FirstFrame> first_frame(const XvfbSession& x, const std::filesystem::path& path) {
    TempDir folder;
    const auto record = folder.path() / "widgets.txt";
    const auto start = std::chrono::steady_clock::now();
    ChildProcess probe({path.string(), record.string()}, probe_environment(x));
    // The probe writes its record right after the first frame is swapped.
    if (!wait_until([&] { return std::filesystem::exists(record); }, kWindowTimeout, 1ms)) {
        return std::nullopt;
    }
    FirstFrame result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpu_seconds =
        static_cast<double>(cpu_ticks(probe.pid())) / static_cast<double>(sysconf(_SC_CLK_TCK));
    probe.kill_now();
    return result;
}

void StartToFirstFrame(benchmark::State& state) {
    const XvfbSession& x = session();
    for (auto _ : state) {
        const auto frame = first_frame(x, probe_path());
        if (!frame) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(frame->seconds);
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// This build's start-up against another build's probe (an earlier commit,
// named by HASHGEN_BASELINE_PROBE), taking turns so both see the same load:
// medians of both, and the median of the differences within each turn.
void StartToFirstFrameVsBaseline(benchmark::State& state) {
    const char* baseline = std::getenv("HASHGEN_BASELINE_PROBE");
    if (baseline == nullptr || *baseline == '\0') {
        state.SkipWithError("HASHGEN_BASELINE_PROBE not set");
        return;
    }
    const XvfbSession& x = session();
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> differences;
    std::vector<double> our_cpu;
    std::vector<double> their_cpu;
    for (auto _ : state) {
        const auto mine = first_frame(x, probe_path());
        const auto other = first_frame(x, baseline);
        if (!mine || !other) {
            state.SkipWithError("no first frame");
            return;
        }
        ours.push_back(mine->seconds);
        theirs.push_back(other->seconds);
        differences.push_back(mine->seconds - other->seconds);
        our_cpu.push_back(mine->cpu_seconds);
        their_cpu.push_back(other->cpu_seconds);
    }
    state.counters["this_ms"] = 1000.0 * median(ours);
    state.counters["baseline_ms"] = 1000.0 * median(theirs);
    state.counters["difference_ms"] = 1000.0 * median(differences);
    state.counters["this_cpu_ms"] = 1000.0 * median(our_cpu);
    state.counters["baseline_cpu_ms"] = 1000.0 * median(their_cpu);
}
BENCHMARK(StartToFirstFrameVsBaseline)->Iterations(30)->Unit(benchmark::kMillisecond);

// Waits until the process has used no CPU for 300 ms (start-up frames done).
bool settle(pid_t pid) {
    long settled = cpu_ticks(pid);
    return wait_until(
        [&] {
            std::this_thread::sleep_for(300ms);
            const long now = cpu_ticks(pid);
            return std::exchange(settled, now) == now;
        },
        kWindowTimeout);
}

void IdleCpu(benchmark::State& state) {
    const XvfbSession& x = session();
    ProbeApp app(x, probe_environment(x));
    settle(app.process().pid());
    long ticks = 0;
    for (auto _ : state) {
        const long before = cpu_ticks(app.process().pid());
        std::this_thread::sleep_for(10s);
        ticks += cpu_ticks(app.process().pid()) - before;
    }
    state.counters["ticks_per_10s"] =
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

// The File Hash screen with the default 16 MB buffer allocated and FILE
// chosen in the dialog; false (and the benchmark marked skipped) otherwise.
bool choose_file_with_buffer(benchmark::State& state, const XvfbSession& x, ProbeApp& app,
                             const std::filesystem::path& file) {
    if (!open_file_hash_screen_with_buffer(app)) {
        state.SkipWithError("cannot prepare the File Hash screen");
        return false;
    }
    app.click(WidgetKind::Button, "Select File");
    if (!choose_in_file_dialog(x, app.process().pid(), app.window(), file)) {
        state.SkipWithError("cannot choose the file");
        return false;
    }
    return true;
}

void BusyRedraw(benchmark::State& state) {
    const XvfbSession& x = session();
    ProbeApp app(x, probe_environment(x));
    TempDir folder;
    const auto file = folder.path() / "huge.bin";
    constexpr std::uintmax_t kFileBytes = std::uintmax_t{64} << 30;  // sparse: no disk used
    std::ofstream{file};
    std::filesystem::resize_file(file, kFileBytes);
    if (!choose_file_with_buffer(state, x, app, file)) {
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

// Seconds in a duration text of the status line: "987ms", "1.734s", "1m 2s".
std::optional<double> seconds_of(const std::string& text) {
    double total = 0;
    std::istringstream in(text);
    for (std::string part; in >> part;) {
        std::size_t used = 0;
        const double number = std::stod(part, &used);
        const std::string unit = part.substr(used);
        if (unit == "ms") {
            total += number / 1000;
        } else if (unit == "s") {
            total += number;
        } else if (unit == "m") {
            total += number * 60;
        } else if (unit == "h") {
            total += number * 3600;
        } else {
            return std::nullopt;
        }
    }
    return total;
}

// A 2 GiB file of pseudo-random bytes, read once so it sits in the page cache.
void write_cached_file(const std::filesystem::path& file, std::uint64_t bytes) {
    {
        std::ofstream out(file, std::ios::binary);
        std::mt19937_64 generator(11);
        std::vector<std::uint64_t> block(1 << 17);
        for (std::uint64_t left = bytes; left > 0;) {
            std::generate(block.begin(), block.end(), std::ref(generator));
            const std::uint64_t chunk = std::min<std::uint64_t>(left, block.size() * 8);
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(chunk));
            left -= chunk;
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> sink(16 * kBytesPerMb);
    while (in.read(sink.data(), static_cast<std::streamsize>(sink.size()))) {
    }
}

// hash_file alone, as the program's worker runs it: the buffer exists before
// the clock starts.
std::optional<double> bare_hash_seconds(const std::filesystem::path& file) {
    WorkBufferOrError buffer = create_work_buffer(16);
    if (!std::holds_alternative<WorkBuffer>(buffer)) {
        return std::nullopt;
    }
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    const auto start = std::chrono::steady_clock::now();
    const FileHashResult result = hash_file(file, HashAlgorithm::Sha256, std::move(progress_sender),
                                            std::move(std::get<WorkBuffer>(buffer)));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!std::holds_alternative<HashSucceeded>(result)) {
        return std::nullopt;
    }
    return seconds;
}

// One SHA-256 press in the window: the time the program itself reports, from
// the press to the frame that shows the digest.
std::optional<double> program_hash_seconds(ProbeApp& app) {
    const std::string done = "Hash generation completed in ";
    app.click(WidgetKind::Button, "SHA-256");
    // The previous job's line may read the same: wait for this job to start.
    if (!app.wait_for(
            [&](const WidgetRecordList& w) {
                return !status_text(w).value_or("").starts_with(done);
            },
            kWindowTimeout)) {
        return std::nullopt;
    }
    std::optional<double> seconds;
    app.wait_for(
        [&](const WidgetRecordList& w) {
            const std::string status = status_text(w).value_or("");
            if (status.starts_with(done)) {
                seconds = seconds_of(status.substr(done.size()));
                return true;
            }
            return false;
        },
        std::chrono::minutes(2));
    return seconds;
}

void ProgramVsBareHash(benchmark::State& state) {
    const XvfbSession& x = session();
    constexpr std::uint64_t kFileBytes = 2048 * kBytesPerMb;
    constexpr int kRounds = 5;
    TempDir folder;
    const auto file = folder.path() / "cached.bin";
    write_cached_file(file, kFileBytes);

    ProbeApp app(x, probe_environment(x));
    if (!choose_file_with_buffer(state, x, app, file)) {
        return;
    }
    settle(app.process().pid());

    std::vector<double> program;
    std::vector<double> bare;
    for (auto _ : state) {
        // Taking turns, so a change in the machine's load hits both alike.
        for (int round = 0; round < kRounds; ++round) {
            const auto in_window = program_hash_seconds(app);
            const auto alone = bare_hash_seconds(file);
            if (!in_window || !alone) {
                state.SkipWithError("a hash did not complete");
                return;
            }
            program.push_back(*in_window);
            bare.push_back(*alone);
        }
    }
    const double gb = static_cast<double>(kFileBytes) / 1e9;
    const double program_speed = gb / median(program);
    const double bare_speed = gb / median(bare);
    state.counters["program_GB_per_s"] = program_speed;
    state.counters["bare_GB_per_s"] = bare_speed;
    state.counters["speed_ratio"] = program_speed / bare_speed;
    state.counters["drawing_cost_%"] = 100.0 * (1.0 - program_speed / bare_speed);
    // Best of the rounds too: less sensitive to other work on the machine.
    const double best_ratio = *std::min_element(bare.begin(), bare.end()) /
                              *std::min_element(program.begin(), program.end());
    state.counters["best_speed_ratio"] = best_ratio;
    state.counters["best_drawing_cost_%"] = 100.0 * (1.0 - best_ratio);
    app.close();
}
BENCHMARK(ProgramVsBareHash)->Iterations(1)->Unit(benchmark::kSecond);

// A field of /proc/PID/status ("VmRSS", "RssAnon"), in MiB.
// A "Field:  N kB" line of a /proc/PID file, in MiB.
double proc_field_mib(pid_t pid, const char* file, const std::string& field) {
    std::ifstream status(std::filesystem::path("/proc") / std::to_string(pid) / file);
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;  // kB
        }
    }
    return -1;
}

// Resident memory in all (VmRSS), the process's own part (RssAnon: without
// mapped library files such as the software renderer's, which are shared),
// and the proportional share (Pss: each shared page divided among the
// processes that map it, e.g. the X server's own copy of the renderer).
void count_resident(benchmark::State& state, pid_t pid, const std::string& name, double minus) {
    state.counters[name + "_rss_MiB"] = proc_field_mib(pid, "status", "VmRSS") - minus;
    state.counters[name + "_anon_MiB"] = proc_field_mib(pid, "status", "RssAnon") - minus;
    state.counters[name + "_pss_MiB"] = proc_field_mib(pid, "smaps_rollup", "Pss") - minus;
}

void ResidentMemory(benchmark::State& state) {
    const XvfbSession& x = session();
    for (auto _ : state) {
        // The program as shipped, idle after its first frames.
        {
            ChildProcess program({program_path().string()}, x.environment());
            if (!find_window(x, program.pid(), "Hash Generator", kWindowTimeout)) {
                state.SkipWithError("no window");
                return;
            }
            settle(program.pid());
            count_resident(state, program.pid(), "idle", 0);
        }
        // With a buffer: what stays resident beside it.
        ProbeApp app(x);
        settle(app.process().pid());
        count_resident(state, app.process().pid(), "probe_idle", 0);
        struct Size {
            const char* caption;
            int mb;
            const char* counter;
        };
        for (const Size size :
             {Size{"16 MB", 16, "beyond_16MB_buffer"}, Size{"2 GB", 2048, "beyond_2GB_buffer"}}) {
            app.click(WidgetKind::Selectable, "Settings");
            app.wait_for([](const WidgetRecordList& w) {
                return find_widget(w, WidgetKind::Selectable, "2 GB").has_value();
            });
            app.click(WidgetKind::Selectable, size.caption);
            app.wait_for([&](const WidgetRecordList& w) {
                return find_widget(w, WidgetKind::Label,
                                   "Selected: " + std::to_string(size.mb) + " MB")
                    .has_value();
            });
            app.click(WidgetKind::Button, "Allocate Memory");
            if (!app.wait_for([&](const WidgetRecordList& w) {
                    return status_text(w) ==
                           "Successfully allocated " + std::to_string(size.mb) + " MB";
                })) {
                state.SkipWithError("no buffer");
                return;
            }
            settle(app.process().pid());
            count_resident(state, app.process().pid(), size.counter, size.mb);
        }
        app.close();
    }
}
BENCHMARK(ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hashgen::test_support

BENCHMARK_MAIN();
