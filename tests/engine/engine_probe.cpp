// Helper program for the engine tests: runs one engine operation in a process
// of its own, so a test can put it under strace, another user or lowered
// limits, and prints what happened, one fact per line.
//
//   engine_probe hash <algorithm ordinal> <buffer MB> <path>
//   engine_probe alloc-limited <MB>    address space capped a little above use
//   engine_probe no-threads <path>     no new thread may be created

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <variant>

#include "app/app_state.hpp"
#include "app/job_state.hpp"
#include "buffer/buffer_actions.hpp"
#include "hashing/file_worker.hpp"
#include "hashing/generate.hpp"
#include "hashing/hash_file.hpp"

namespace {

using namespace hashgen;

// Flushes so that a parent reading the pipe sees the final line at once.
void print_result(const FileHashResult& result) {
    if (const auto* ok = std::get_if<HashSucceeded>(&result)) {
        std::printf("ok %s\n", ok->digest_text.c_str());
    } else {
        std::printf("error %s\n", std::get<HashFailed>(result).error_text.c_str());
    }
    std::fflush(stdout);
}

// Runs the worker on its own thread and reports every progress value as soon
// as it arrives, so a test can act between two reads.
int hash(HashAlgorithm algorithm, std::uint64_t mb, const char* path) {
    auto created = create_work_buffer(mb);
    auto [progress_sender, progress_receiver] = make_channel<ProgressUpdate>();
    auto [result_sender, result_receiver] = make_channel<FileHashResult>();
    std::thread worker(run_file_worker, std::filesystem::path(path), algorithm,
                       std::move(std::get<WorkBuffer>(created)), std::move(progress_sender),
                       std::move(result_sender));
    // Polls every millisecond: first drains and flushes all waiting progress, then checks for the
    // result, so each progress line reaches the reader as soon as it is sent.
    for (;;) {
        while (auto update = progress_receiver.try_receive()) {
            std::printf("progress %.6f\n", static_cast<double>(update->percent));
            std::fflush(stdout);
        }
        if (auto result = result_receiver.try_receive()) {
            // Joining first means the worker has made every send, so the drain that follows
            // catches progress sent after the last poll; print_result's flush then writes those
            // lines out together with the result.
            worker.join();
            while (auto update = progress_receiver.try_receive()) {
                std::printf("progress %.6f\n", static_cast<double>(update->percent));
            }
            print_result(*result);
            return 0;
        }
        ::usleep(1000);
    }
}

// The first field of /proc/self/statm is the total program size in pages; for example, 100000
// pages of 4096 bytes give 409600000 bytes. If the file cannot be read, pages stays 0.
std::uint64_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Caps the address space a little above what the process (sanitizer shadow
// included) already uses, so small allocations still work and big ones fail.
void cap_address_space() {
    // 256 MB of headroom: with 409600000 bytes in use, the cap is 409600000 + 268435456 =
    // 678035456 bytes. Because soft and hard limits are equal, the process cannot raise the cap
    // again.
    const rlim_t cap = address_space_in_use() + 256u * 1024u * 1024u;
    const rlimit limit{cap, cap};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("setrlimit");
        // Exit code 2, the same as the usage error, so a test sees the failure as a nonzero exit.
        std::exit(2);
    }
}

void print_allocation_state(const char* what, const AppState& state) {
    std::printf("%s buffer=%d allocating=%d allocated_mb=%llu\n", what,
                state.work_buffer.has_value() ? 1 : 0, state.is_allocating ? 1 : 0,
                static_cast<unsigned long long>(state.allocated_buffer_mb));
    std::printf("%s buffer_status=%s\n", what, state.buffer_status.c_str());
    std::printf("%s status_message=%s\n", what, state.status_message.c_str());
}

int allocate_limited(std::uint64_t mb) {
    cap_address_space();
    // First the plain call under the cap: it prints either "buffer" or the error text the
    // allocation returned.
    auto direct = create_work_buffer(mb);
    std::printf("create %s\n", std::holds_alternative<WorkBuffer>(direct)
                                   ? "buffer"
                                   : std::get<std::string>(direct).c_str());

    AppState state;
    state.selected_buffer_mb = mb;
    // Then the same size through the app's asynchronous path: it polls each millisecond while
    // allocation_receiver is set, printing each outcome and handing it to end_allocation.
    start_allocation(state);
    while (state.allocation_receiver) {
        if (auto outcome = state.allocation_receiver->try_receive()) {
            std::printf("outcome success=%d buffer=%d message=%s\n", outcome->success ? 1 : 0,
                        outcome->buffer.has_value() ? 1 : 0, outcome->message.c_str());
            end_allocation(state);
        } else {
            ::usleep(1000);
        }
    }

    // A state already holding a 1 MB buffer, as it would after a hash, is asked to reallocate to
    // the capped size, and its resulting fields are printed.
    AppState after_hash;
    after_hash.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    reallocate_work_buffer(after_hash, mb);
    print_allocation_state("realloc", after_hash);
    return 0;
}

int without_threads(const char* path) {
    // A process limit of 0 makes every thread or process creation fail for a user without
    // privilege, so each thread the engine tries to start is refused.
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
        std::perror("setrlimit");
        return 2;
    }
    // A state that already holds a buffer starts an allocation; the printed fields and receiver
    // show what a refused allocation thread leaves behind.
    AppState allocating;
    allocating.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    start_allocation(allocating);
    print_allocation_state("allocation", allocating);
    std::printf("allocation receiver=%d\n", allocating.allocation_receiver.has_value() ? 1 : 0);

    // A file hash set up with a 2 MB buffer and an earlier run's elapsed text and duration, so the
    // output shows what a refused hashing thread keeps, clears or returns.
    AppState hashing;
    hashing.mode = Mode::FileHash;
    hashing.selected_file = path;
    hashing.work_buffer = std::get<WorkBuffer>(create_work_buffer(2));
    hashing.elapsed_text = "1.500s";
    hashing.last_hash_duration = std::chrono::milliseconds(1500);
    generate(hashing, HashAlgorithm::Md5, Clock::now());
    // receivers prints the result receiver and then the progress receiver as two adjacent digits,
    // for example 00 when neither is set.
    std::printf("generate hashing=%d buffer_bytes=%zu receivers=%d%d start=%d\n",
                hashing.is_hashing ? 1 : 0,
                hashing.work_buffer ? hashing.work_buffer->size() : std::size_t{0},
                hashing.result_receiver.has_value() ? 1 : 0,
                hashing.progress_receiver.has_value() ? 1 : 0, hashing.hash_start ? 1 : 0);
    // Prints -1 when no last duration is set.
    std::printf("generate elapsed=%s last_duration_ms=%lld\n", hashing.elapsed_text.c_str(),
                hashing.last_hash_duration
                    ? static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 *hashing.last_hash_duration)
                                                 .count())
                    : -1LL);
    // Prints "-" when there is no error message.
    std::printf("generate error_message=%s\n", hashing.error_message.value_or("-").c_str());
    std::printf("generate status_message=%s\n", hashing.status_message.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Each command needs an exact argument count; for example, "hash 2 1" gives argc 4, falls
    // through to the usage text and returns 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hash" && argc == 5) {
        // The ordinal is cast straight to HashAlgorithm; atoi gives 0 for text that is not a
        // number.
        return hash(static_cast<HashAlgorithm>(std::atoi(argv[2])),
                    std::strtoull(argv[3], nullptr, 10), argv[4]);
    }
    if (command == "alloc-limited" && argc == 3) {
        return allocate_limited(std::strtoull(argv[2], nullptr, 10));
    }
    if (command == "no-threads" && argc == 3) {
        return without_threads(argv[2]);
    }
    std::fprintf(stderr, "usage: engine_probe hash|alloc-limited|no-threads ...\n");
    return 2;
}
