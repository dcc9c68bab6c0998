/*
 * Maps a whole file read-only for the life of a MappedFile: open() opens the file, sizes it with
 * fstat, maps it privately and closes the descriptor; the destructor unmaps the same range.
 */
#include "fonts/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hashgen {

std::unique_ptr<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    void* data = MAP_FAILED;
    // A file that cannot be sized, or is empty, is not mapped; data stays MAP_FAILED, so open()
    // returns null.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        data =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);  // the mapping stays valid without it
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const unsigned char*>(data),
                                                      static_cast<std::size_t>(info.st_size)));
}

MappedFile::~MappedFile() {
    ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace hashgen
