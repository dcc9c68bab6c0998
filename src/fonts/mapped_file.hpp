#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace hashgen {

// A whole file mapped read-only into memory; pages are read as they are touched.
class MappedFile {
  public:
    // nullptr when the file cannot be opened or mapped (or is empty).
    static std::unique_ptr<MappedFile> open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const unsigned char> bytes() const { return {data_, size_}; }

  private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    const unsigned char* data_;
    std::size_t size_;
};

}  // namespace hashgen
