// Whether a descriptor opened for a path may be read, for the answers of the
// system that real files can produce only in a race or on rare hardware.

#include "hashing/input_kind.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <variant>

namespace hashgen {
namespace {

// Only the type, permission bits 0644, one fixed device, the inode and the size are set, so the
// cases differ only in what they pass.
struct stat status(mode_t type, ino_t inode, off_t size = 0) {
    struct stat result {};
    result.st_mode = type | 0644;
    result.st_dev = 2049;
    result.st_ino = inode;
    result.st_size = size;
    return result;
}

// Flattens check_opened's answer to text: a size to read, a failure's text, or Replaced, meaning
// the path must be checked again.
std::string describe(const std::variant<std::uint64_t, HashFailed, Replaced>& decided) {
    if (const auto* size = std::get_if<std::uint64_t>(&decided)) {
        return "read " + std::to_string(*size);
    }
    if (const auto* failed = std::get_if<HashFailed>(&decided)) {
        return "error " + failed->error_text;
    }
    return "check again";
}

TEST(CheckOpened, ReadsOnlyTheFileCheckedAndOnlyWhatHasBytes) {
    const struct {
        const char* name;
        struct stat seen;
        struct stat opened;
        std::uint64_t device_bytes;
        // seen is the status before opening and opened is the descriptor's. device_bytes is
        // nonzero only in the block-device case, where it rather than st_size gives the size. A
        // changed inode or type yields "check again", while a non-regular seen type fails
        // outright.
        std::string expected;
    } cases[] = {
        {"file", status(S_IFREG, 7, 1000), status(S_IFREG, 7, 1000), 0, "read 1000"},
        {"file grown since", status(S_IFREG, 7, 1000), status(S_IFREG, 7, 1500), 0, "read 1500"},
        {"empty file", status(S_IFREG, 7), status(S_IFREG, 7), 0, "read 0"},
        {"other file now", status(S_IFREG, 7, 1000), status(S_IFREG, 8, 1000), 0, "check again"},
        {"FIFO now", status(S_IFREG, 7, 1000), status(S_IFIFO, 7), 0, "check again"},
        {"device", status(S_IFBLK, 9), status(S_IFBLK, 9), 4096, "read 4096"},
        {"device, no medium", status(S_IFBLK, 9), status(S_IFBLK, 9), 0,
         "error No medium found (os error 123)"},
        {"was a FIFO", status(S_IFIFO, 7), status(S_IFREG, 7, 5), 0,
         "error Not a regular file or block device"},
    };
    for (const auto& c : cases) {
        // The case name labels any failing expectation.
        EXPECT_EQ(describe(check_opened(c.seen, c.opened, c.device_bytes)), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace hashgen
