/*
 * Classifies a path by the file type in its stat mode and decides what to do with the descriptor
 * opened for it: read a number of bytes, fail, or check the path again. check_opened first refuses
 * by the kind taken from the stat made before opening, then compares that stat with the
 * descriptor's fstat, and only then picks the byte count: the device's own size for a block
 * device, st_size for a regular file.
 */
#include "hashing/input_kind.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include "hashing/hash_input.hpp"

namespace hashgen {

bool same_file(const struct stat& seen, const struct stat& opened) {
    return seen.st_dev == opened.st_dev && seen.st_ino == opened.st_ino &&
           (seen.st_mode & S_IFMT) == (opened.st_mode & S_IFMT);
}

InputKind input_kind(mode_t mode) {
    if (S_ISREG(mode)) {
        return InputKind::RegularFile;
    }
    if (S_ISBLK(mode)) {
        return InputKind::BlockDevice;
    }
    if (S_ISDIR(mode)) {
        return InputKind::Directory;
    }
    return InputKind::Endless;
}

std::optional<HashFailed> refusal(InputKind kind) {
    switch (kind) {
        case InputKind::RegularFile:
        case InputKind::BlockDevice:
            return std::nullopt;
        case InputKind::Directory:
            return os_failure(EISDIR);
        case InputKind::Endless:
            break;
    }
    // The Endless kinds leave the switch and share one refusal text.
    return HashFailed{std::string(kNotAFileText)};
}

std::variant<std::uint64_t, HashFailed, Replaced> check_opened(const struct stat& seen,
                                                               const struct stat& opened,
                                                               std::uint64_t device_bytes) {
    const InputKind kind = input_kind(seen.st_mode);
    if (auto refused = refusal(kind)) {
        return std::move(*refused);
    }
    // Checked after the refusal, so a directory or FIFO is refused even if the path was replaced
    // between the two stats.
    if (!same_file(seen, opened)) {
        return Replaced{};
    }
    if (kind == InputKind::BlockDevice) {
        if (device_bytes == 0) {
            return os_failure(ENOMEDIUM);
        }
        return device_bytes;
    }
    if (opened.st_size < 0) {
        return os_failure(EOVERFLOW);  // no sound file system reports one
    }
    return static_cast<std::uint64_t>(opened.st_size);
}

}  // namespace hashgen
