#pragma once

#include <filesystem>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// Reads the file through the buffer, one request of the buffer's whole length
// at a time, reporting progress; releases the sender and buffer before it
// returns. Only regular files and block devices are read; anything else fails
// before the first progress value (see open_hash_input). Errors carry the OS
// message and " (os error N)"; an algorithm that every library refuses fails
// after the first progress value with refusal_text's text.
FileHashResult hash_file(const std::filesystem::path& path, HashAlgorithm algorithm,
                         Sender<ProgressUpdate> progress_sender, WorkBuffer buffer);

}  // namespace hashgen
