#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen::test_support {

// What one hash_file call on the test's thread produced.
struct HashRun {
    FileHashResult result;
    std::vector<float> progress;
    bool progress_sender_released = false;
    bool buffer_released = false;
    bool descriptors_unchanged = false;
};

HashRun run_hash_file(const std::filesystem::path& path, HashAlgorithm algorithm,
                      std::uint64_t buffer_mb);

// Whether any page of the process is mapped at this address.
bool is_mapped(const void* address);
// How many file descriptors the process holds open.
std::size_t open_descriptor_count();
// Resident memory of this process in bytes (VmRSS).
std::uint64_t resident_bytes();

bool all_zero(const WorkBuffer& buffer);

// "ok <digest text>" or "error <error text>".
std::string describe(const FileHashResult& result);

// The engine_probe program, run under strace, another user or lowered limits.
std::string engine_probe_path();

}  // namespace hashgen::test_support
