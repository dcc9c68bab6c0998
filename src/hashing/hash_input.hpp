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

// Opens the path for reading and checks what it is before anything is read.
// open() never blocks (a FIFO without a writer, a device): the descriptor is
// opened non-blocking and only made blocking once it is known to be a
// regular file or a block device. A directory fails with EISDIR's text.
std::variant<HashInput, HashFailed> open_hash_input(const std::filesystem::path& path);

// The system's message for the error followed by " (os error N)".
HashFailed os_failure(int error_number);

}  // namespace hashgen
