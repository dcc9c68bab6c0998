#include "hashing/hash_input.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace hashgen {

namespace {

HashFailed not_a_file() {
    return HashFailed{std::string(kNotAFileText)};
}

// A file kind that is neither read nor reported with an errno of its own.
bool never_ends(mode_t mode) {
    return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

std::variant<std::uint64_t, HashFailed> size_of(int fd, const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return static_cast<std::uint64_t>(status.st_size);
    }
    if (S_ISBLK(status.st_mode)) {
        // st_size is 0 for a device: ask the device.
        std::uint64_t bytes = 0;
        if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
            return os_failure(errno);
        }
        return bytes;
    }
    if (S_ISDIR(status.st_mode)) {
        return os_failure(EISDIR);
    }
    return not_a_file();
}

}  // namespace

HashFailed os_failure(int error_number) {
    // system_category's message is strerror's text, fetched thread-safely.
    return HashFailed{std::system_category().message(error_number) + " (os error " +
                      std::to_string(error_number) + ")"};
}

std::variant<HashInput, HashFailed> open_hash_input(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.is_open()) {
        const int error_number = errno;
        // A socket cannot be opened at all (ENXIO): name it by its kind.
        struct stat status {};
        if (error_number == ENXIO && ::stat(path.c_str(), &status) == 0 &&
            never_ends(status.st_mode)) {
            return not_a_file();
        }
        return os_failure(error_number);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return os_failure(errno);
    }
    auto size = size_of(file.get(), status);
    if (auto* failed = std::get_if<HashFailed>(&size)) {
        return std::move(*failed);
    }
    // Regular files and block devices: reads wait for the data again.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return os_failure(errno);
    }
    return HashInput{std::move(file), std::get<std::uint64_t>(size)};
}

}  // namespace hashgen
