/*
 * Reads a font file whole into memory with POSIX calls and checks, from its bytes alone, that a
 * face lies within them. Small readers take big-endian numbers only where the bytes reach.
 * face_offset finds a face's table directory in a single font or a "ttcf" collection, and
 * face_within walks that directory's table records.
 */
#include "fonts/font_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace hashgen {

namespace {

// Closes the descriptor when the read ends, whichever way.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Big-endian numbers at `at`, if the bytes reach that far.
std::optional<std::uint32_t> u32_at(std::span<const unsigned char> bytes, std::size_t at) {
    // `at` is checked first so that size - at cannot wrap; with 10 bytes, at 8 leaves 2, fewer
    // than 4, so nullopt.
    if (at > bytes.size() || bytes.size() - at < 4) {
        return std::nullopt;
    }
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

std::optional<std::uint32_t> u16_at(std::span<const unsigned char> bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) {
        return std::nullopt;
    }
    return std::uint32_t{bytes[at]} << 8 | std::uint32_t{bytes[at + 1]};
}

// Where the face's table directory starts.
std::optional<std::size_t> face_offset(std::span<const unsigned char> bytes, int index) {
    constexpr std::uint32_t kCollection = 0x74746366;  // "ttcf"
    // Not a collection: only face 0 exists, and its directory starts at byte 0.
    if (u32_at(bytes, 0) != kCollection) {
        return index == 0 ? std::optional<std::size_t>(0) : std::nullopt;
    }
    // A collection holds its face count at byte 8 and a 4-byte offset per face from byte 12; face
    // 2's offset is read at byte 20.
    const std::optional<std::uint32_t> faces = u32_at(bytes, 8);
    if (index < 0 || !faces || static_cast<std::uint32_t>(index) >= *faces) {
        return std::nullopt;
    }
    return u32_at(bytes, 12 + 4 * static_cast<std::size_t>(index));
}

}  // namespace

std::unique_ptr<FontFile> FontFile::read(const std::filesystem::path& path) {
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    // A failed open or fstat, or a size of zero, gives nullptr before anything is allocated.
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || info.st_size <= 0) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    auto data = std::make_unique_for_overwrite<unsigned char[]>(size);
    // read may return fewer bytes than asked, so the loop goes on from `done`; an interrupted read
    // is tried again.
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = ::read(file.fd, data.get() + done, size - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return nullptr;  // unreadable, or cut short since fstat
        }
        done += static_cast<std::size_t>(count);
    }
    return std::unique_ptr<FontFile>(new FontFile(std::move(data), size));
}

bool face_within(std::span<const unsigned char> bytes, int index) {
    const std::optional<std::size_t> offset = face_offset(bytes, index);
    if (!offset) {
        return false;
    }
    // The directory's table count is 16 bits at +4. Its records start at +12, 16 bytes each, with
    // each table's start at +8 and its length at +12.
    const std::optional<std::uint32_t> tables = u16_at(bytes, *offset + 4);
    if (!tables) {
        return false;
    }
    for (std::size_t table = 0; table < *tables; ++table) {
        const std::size_t record = *offset + 12 + 16 * table;
        const std::optional<std::uint32_t> start = u32_at(bytes, record + 8);
        const std::optional<std::uint32_t> length = u32_at(bytes, record + 12);
        // The length is compared with the bytes left after start rather than added to start, which
        // could overflow.
        if (!start || !length || *start > bytes.size() || bytes.size() - *start < *length) {
            return false;
        }
    }
    return true;
}

}  // namespace hashgen
