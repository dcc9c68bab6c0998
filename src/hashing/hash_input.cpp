#include "hashing/hash_input.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "hashing/input_kind.hpp"

namespace hashgen {

namespace {

// How long a file under a lease is waited for when it is opened without
// /proc; the kernel breaks a lease its holder keeps well before (45 s).
constexpr std::chrono::milliseconds kLeaseWaitLimit{60'000};
constexpr std::chrono::milliseconds kLeaseRetryInterval{10};

// Opens `path` again for the file `seen` describes, without waiting on
// whatever the path names by now: a FIFO renamed over it since the check
// would otherwise wait for a writer for ever. The descriptor is made
// blocking only once it shows the checked file; another file is handed back
// as it is, for the caller to see it replaced. A FIFO's writer waiting in
// open is let go by this open, which only /proc avoids. A file under a lease
// fails a non-blocking open while its holder is told to let go: the open is
// tried again until the holder has (the kernel breaks a lease it keeps).
FileDescriptor open_path_again(const std::filesystem::path& path, const struct stat& seen) {
    for (auto waited = std::chrono::milliseconds(0);; waited += kLeaseRetryInterval) {
        FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file.is_open() && errno == EWOULDBLOCK && waited < kLeaseWaitLimit) {
            std::this_thread::sleep_for(kLeaseRetryInterval);
            continue;
        }
        struct stat opened {};
        if (!file.is_open() || ::fstat(file.get(), &opened) != 0 || !same_file(seen, opened)) {
            return file;
        }
        const int flags = ::fcntl(file.get(), F_GETFL);
        if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            file.close();
            errno = error;
        }
        return file;
    }
}

// Opens for reading, without O_NONBLOCK: a drive without a medium then fails
// with ENOMEDIUM instead of opening empty, and a file under a lease waits for
// its holder instead of failing with EAGAIN. `where` (an O_PATH descriptor)
// is reopened through /proc, so what is opened is the very file that was
// checked, whatever has been renamed meanwhile; without /proc, the path is
// opened again (open_path_again).
FileDescriptor open_for_reading(const FileDescriptor& where, const std::filesystem::path& path,
                                const struct stat& seen) {
    const std::string self = "/proc/self/fd/" + std::to_string(where.get());
    FileDescriptor file(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open() && errno == ENOENT) {
        return open_path_again(path, seen);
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
    FileDescriptor file = open_for_reading(where, path, seen);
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
