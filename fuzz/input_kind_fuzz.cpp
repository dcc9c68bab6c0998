// What a chosen path is and whether the descriptor opened for it may be read:
// any pair of stat results (the path's, then the descriptor's) and any size
// a block device may report.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "hashing/hash_input.hpp"
#include "hashing/input_kind.hpp"

namespace {

using namespace hashgen;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Takes the next value from the input; bytes past its end read as zero.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T>
    T next() {
        unsigned char bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i) {
            bytes[i] = data_[at_++];
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct stat stat_from(Reader& in) {
    struct stat status {};
    status.st_mode = in.next<mode_t>();
    status.st_dev = in.next<dev_t>();
    status.st_ino = in.next<ino_t>();
    status.st_size = in.next<off_t>();
    return status;
}

bool readable(InputKind kind) {
    return kind == InputKind::RegularFile || kind == InputKind::BlockDevice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const struct stat seen = stat_from(in);
    const struct stat opened = stat_from(in);
    const auto device_bytes = in.next<std::uint64_t>();

    // The kind follows the file type bits alone.
    const InputKind kind = input_kind(seen.st_mode);
    check(kind == input_kind(seen.st_mode & S_IFMT));
    check((kind == InputKind::RegularFile) == S_ISREG(seen.st_mode));
    check((kind == InputKind::BlockDevice) == S_ISBLK(seen.st_mode));
    check((kind == InputKind::Directory) == S_ISDIR(seen.st_mode));

    // Only files and block devices are opened; the rest fail with their text.
    const auto refused = refusal(kind);
    check(refused.has_value() != readable(kind));
    if (kind == InputKind::Directory) {
        check(refused->error_text == os_failure(EISDIR).error_text);
    } else if (kind == InputKind::Endless) {
        check(refused->error_text == kNotAFileText);
    }

    const auto decided = check_opened(seen, opened, device_bytes);
    if (refused) {
        const auto* failed = std::get_if<HashFailed>(&decided);
        check(failed != nullptr && failed->error_text == refused->error_text);
        return 0;
    }
    const bool same = seen.st_dev == opened.st_dev && seen.st_ino == opened.st_ino &&
                      (seen.st_mode & S_IFMT) == (opened.st_mode & S_IFMT);
    check(std::holds_alternative<Replaced>(decided) == !same);
    if (!same) {
        return 0;
    }
    // The same file: its size is the bytes to read, never the digest of
    // nothing for a device that reports none.
    if (kind == InputKind::BlockDevice) {
        if (device_bytes == 0) {
            const auto* failed = std::get_if<HashFailed>(&decided);
            check(failed != nullptr && failed->error_text == os_failure(ENOMEDIUM).error_text);
        } else {
            check(std::get<std::uint64_t>(decided) == device_bytes);
        }
    } else if (opened.st_size < 0) {
        check(std::holds_alternative<HashFailed>(decided));
    } else {
        check(std::get<std::uint64_t>(decided) == static_cast<std::uint64_t>(opened.st_size));
    }
    return 0;
}
