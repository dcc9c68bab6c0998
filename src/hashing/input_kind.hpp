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
    RegularFile,  // read to its end, as long as stat said
    BlockDevice,  // read to its end, as long as the device says
    Directory,    // refused with EISDIR's text
    Endless,      // FIFO, character device, socket, anything else: may never end
};

InputKind input_kind(mode_t mode);

// Why a path of this kind is not opened at all (opening a FIFO alone wakes
// its writer); nullopt for the kinds that are read.
std::optional<HashFailed> refusal(InputKind kind);

// Whether the descriptor opened is the file that was stat'ed before.
bool same_file(const struct stat& seen, const struct stat& opened);

// The bytes to read from an opened regular file or block device, against
// which progress is measured. `device_bytes` is the device's own size (a
// device's st_size is 0). A device of no bytes is refused as having no
// medium: capacity 0 is what a drive without a disc or card, an unbound loop
// device or a mapping without a table report, and their digest of nothing
// would pass for a hash of the drive.
std::variant<std::uint64_t, HashFailed> input_size(InputKind kind, off_t file_size,
                                                   std::uint64_t device_bytes);

}  // namespace hashgen
