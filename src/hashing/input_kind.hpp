#pragma once

// The decisions made while opening a chosen path for hashing, from what the
// system reports about it. Pure: open_hash_input makes the system calls.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <variant>

#include "app/messages.hpp"

namespace hashgen {

enum class InputKind {
    RegularFile,  // read to its end, however long it is by then
    BlockDevice,  // read to its end, as long as the device says
    Directory,    // refused with EISDIR's text
    Endless,      // FIFO, character device, socket, anything else: may never end
};

InputKind input_kind(mode_t mode);

// Why a path of this kind is not opened at all (opening a FIFO alone wakes
// its writer); nullopt for the kinds that are read.
std::optional<HashFailed> refusal(InputKind kind);

// Both describe one file: same device, inode and kind.
bool same_file(const struct stat& seen, const struct stat& opened);

// The path names another file than the one checked: check it again.
struct Replaced {};

// What to do with the descriptor opened for a path that stat showed as
// `seen`: read this many bytes (progress is measured against them), fail, or
// check again. `opened` is the descriptor's fstat; `device_bytes` the size a
// block device reports of itself (its st_size is 0).
//
// A block device of no bytes fails as having no medium: capacity 0 is what a
// drive without a disc or card, an unbound loop device or a mapping without a
// table report, and their digest of nothing would pass for the drive's hash.
std::variant<std::uint64_t, HashFailed, Replaced> check_opened(const struct stat& seen,
                                                               const struct stat& opened,
                                                               std::uint64_t device_bytes);

}  // namespace hashgen
