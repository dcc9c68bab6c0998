/*
 * Runs hash_file once on the calling thread and records its result along with whether it let go of
 * what it was given. run_hash_file notes the buffer's address and the open descriptor count, then
 * moves the buffer and the progress sender into hash_file. Afterwards it checks that the address
 * is unmapped and the count is unchanged, drains the queued percents, and asks whether the sender
 * is gone.
 */
#include "hash_run.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <variant>

#include "hashing/hash_file.hpp"

namespace hashgen::test_support {

bool is_mapped(const void* address) {
    const auto page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Masking rounds the address down to its page start: with 4096-byte pages, 0x1234 becomes
    // 0x1000.
    auto* page =
        reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page_size - 1));
    unsigned char resident = 0;
    // mincore fails with ENOMEM for an unmapped range; any other answer counts as mapped.
    return ::mincore(page, 1, &resident) == 0 || errno != ENOMEM;
}

std::uint64_t resident_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // The value is in kB; stoull skips the spaces and stops at the unit. If no such line
            // exists, the result is 0.
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

bool all_zero(const WorkBuffer& buffer) {
    const auto bytes = buffer.bytes();
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

std::size_t open_descriptor_count() {
    std::size_t count = 0;
    // The count only matters when compared with another count taken the same way.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

HashRun run_hash_file(const std::filesystem::path& path, HashAlgorithm algorithm,
                      std::uint64_t buffer_mb) {
    auto buffer = std::get<WorkBuffer>(create_work_buffer(buffer_mb));
    // The address is taken before the move, because the buffer belongs to hash_file afterwards.
    const void* block = buffer.bytes().data();
    auto [sender, receiver] = make_channel<ProgressUpdate>();
    const std::size_t descriptors = open_descriptor_count();

    HashRun run{hash_file(path, algorithm, std::move(sender), std::move(buffer)), {}};
    run.buffer_released = block == nullptr || !is_mapped(block);
    run.descriptors_unchanged = open_descriptor_count() == descriptors;
    // hash_file has already returned, so every update is queued and is read until none remain.
    while (auto update = receiver.try_receive()) {
        run.progress.push_back(update->percent);
    }
    run.progress_sender_released = receiver.status() == ReceiveStatus::Disconnected;
    return run;
}

std::string describe(const FileHashResult& result) {
    if (const auto* ok = std::get_if<HashSucceeded>(&result)) {
        return "ok " + ok->digest_text;
    }
    return "error " + std::get<HashFailed>(result).error_text;
}

std::string engine_probe_path() {
    return HASHGEN_ENGINE_PROBE;
}

}  // namespace hashgen::test_support
