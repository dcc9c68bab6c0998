#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>

#include "app/messages.hpp"
#include "hashing/file_descriptor.hpp"

namespace hashgen {

// Why a character device, FIFO or socket is refused: none of them is sure to end.
inline constexpr std::string_view kNotAFileText = "Not a regular file or block device";

// An input that has an end, open for blocking reads: a regular file or a
// block device, with its size in bytes (progress is measured against it).
struct HashInput {
    FileDescriptor file;
    std::uint64_t size = 0;
};

// Finds out what the path names before opening it, and opens it for reading
// only if it is a regular file or a block device: a FIFO, character device or
// socket is refused unopened (kNotAFileText), a directory with EISDIR's text.
// The open blocks as a plain open does: a file under a lease waits for its
// holder, a drive without a medium fails with ENOMEDIUM. What is opened is the
// file that was checked. Without /proc the path is opened again by name: what
// was renamed over it since the check is opened without waiting (a FIFO's
// writer waiting in open is let go then) and refused.
std::variant<HashInput, HashFailed> open_hash_input(const std::filesystem::path& path);

// The system's message for the error followed by " (os error N)".
HashFailed os_failure(int error_number);

}  // namespace hashgen
