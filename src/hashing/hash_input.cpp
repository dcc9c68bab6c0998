#include "hashing/hash_input.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "hashing/input_kind.hpp"

namespace hashgen {

namespace {

// Opens for reading, without O_NONBLOCK: a drive without a medium then fails
// with ENOMEDIUM instead of opening empty, and a file under a lease waits for
// its holder instead of failing with EAGAIN. `where` (an O_PATH descriptor)
// is reopened through /proc, so what is opened is the very file that was
// checked, whatever has been renamed meanwhile; without /proc, the path is
// opened again and the caller compares the two.
FileDescriptor open_for_reading(const FileDescriptor& where, const std::filesystem::path& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(where.get());
    FileDescriptor file(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open() && errno == ENOENT) {
        file = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    return file;
}

std::variant<HashInput, HashFailed, Replaced> open_checked(const std::filesystem::path& path) {
    // O_PATH finds the file without opening it: nothing a FIFO's writer or a
    // device could notice. It follows symbolic links, as open does.
    const FileDescriptor where(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat seen {};
    if (!where.is_open() || ::fstat(where.get(), &seen) != 0) {
        return os_failure(errno);
    }
    if (auto refused = refusal(input_kind(seen.st_mode))) {
        return std::move(*refused);
    }
    FileDescriptor file = open_for_reading(where, path);
    struct stat opened {};
    if (!file.is_open() || ::fstat(file.get(), &opened) != 0) {
        return os_failure(errno);
    }
    std::uint64_t device_bytes = 0;
    if (S_ISBLK(opened.st_mode) && ::ioctl(file.get(), BLKGETSIZE64, &device_bytes) != 0) {
        return os_failure(errno);
    }
    auto checked = check_opened(seen, opened, device_bytes);
    if (auto* size = std::get_if<std::uint64_t>(&checked)) {
        return HashInput{std::move(file), *size};
    }
    if (auto* failed = std::get_if<HashFailed>(&checked)) {
        return std::move(*failed);
    }
    return Replaced{};
}

// Checks made again when the path keeps being replaced under them.
constexpr int kAttempts = 3;

}  // namespace

HashFailed os_failure(int error_number) {
    // system_category's message is strerror's text, fetched thread-safely.
    return HashFailed{std::system_category().message(error_number) + " (os error " +
                      std::to_string(error_number) + ")"};
}

std::variant<HashInput, HashFailed> open_hash_input(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto checked = open_checked(path);
        if (auto* input = std::get_if<HashInput>(&checked)) {
            return std::move(*input);
        }
        if (auto* failed = std::get_if<HashFailed>(&checked)) {
            return std::move(*failed);
        }
    }
    return os_failure(EAGAIN);  // replaced every time it was looked at
}

}  // namespace hashgen
