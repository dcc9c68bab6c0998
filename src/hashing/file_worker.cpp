#include "hashing/file_worker.hpp"

#include <utility>

#include "hashing/hash_file.hpp"

namespace hashgen {

void run_file_worker(std::filesystem::path path, HashAlgorithm algorithm, WorkBuffer buffer,
                     Sender<ProgressUpdate> progress_sender, Sender<FileHashResult> result_sender) {
    FileHashResult result =
        hash_file(path, algorithm, std::move(progress_sender), std::move(buffer));
    // A gone receiver means nobody waits for the result any more: drop it.
    (void)result_sender.send(std::move(result));
}

}  // namespace hashgen
