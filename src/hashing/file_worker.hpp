#pragma once

#include <filesystem>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// Thread body: hash_file, then the one result on result_sender.
void run_file_worker(std::filesystem::path path, HashAlgorithm algorithm, WorkBuffer buffer,
                     Sender<ProgressUpdate> progress_sender, Sender<FileHashResult> result_sender);

}  // namespace hashgen
