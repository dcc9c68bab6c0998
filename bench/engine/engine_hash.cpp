// Command-line face of the file worker for timing against other tools:
//
//   engine_hash <algorithm> <buffer MB> <file>   prints the digest, like a peer
//   engine_hash --drop-cache <file>...           evicts the files' cached pages
//
// The buffer is created first, as the application has it before a hash.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "buffer/work_buffer.hpp"
#include "hashing/hash_file.hpp"

namespace {

using namespace hashgen;

bool find_algorithm(const std::string& name, HashAlgorithm& found) {
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        if (display_name(algorithm) == name) {
            found = algorithm;
            return true;
        }
    }
    return false;
}

int drop_cache(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        const int fd = ::open(paths[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            std::perror(paths[i]);
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--drop-cache") {
        return drop_cache(argc - 2, argv + 2);
    }
    HashAlgorithm algorithm{};
    if (argc != 4 || !find_algorithm(argv[1], algorithm)) {
        std::fprintf(stderr, "usage: engine_hash <SHA-256|MD5|...> <buffer MB> <file>\n");
        return 2;
    }
    auto created = create_work_buffer(std::strtoull(argv[2], nullptr, 10));
    if (auto* error = std::get_if<std::string>(&created)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    auto [sender, receiver] = make_channel<ProgressUpdate>();
    const FileHashResult result =
        hash_file(argv[3], algorithm, std::move(sender), std::move(std::get<WorkBuffer>(created)));
    if (const auto* failed = std::get_if<HashFailed>(&result)) {
        std::fprintf(stderr, "%s\n", failed->error_text.c_str());
        return 1;
    }
    std::printf("%s  %s\n", std::get<HashSucceeded>(result).digest_text.c_str(), argv[3]);
    return 0;
}
