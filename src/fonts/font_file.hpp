#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

namespace hashgen {

// A font file read whole into memory. The rasteriser follows the offsets in
// a font's bytes unchecked, so they must not change under it: a mapping of
// the file would, when the file is truncated (SIGBUS) or rewritten in place
// (a package upgrade) while the program runs.
class FontFile {
  public:
    // nullptr when the file cannot be read whole (or is empty).
    static std::unique_ptr<FontFile> read(const std::filesystem::path& path);

    std::span<const unsigned char> bytes() const { return {data_.get(), size_}; }

  private:
    FontFile(std::unique_ptr<unsigned char[]> data, std::size_t size)
        : data_(std::move(data)), size_(size) {}

    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_;
};

// Whether face `index` of these bytes (a font, or a collection of them) has
// its table directory, and every table it lists, within the bytes: a file cut
// short would otherwise send the rasteriser beyond them.
bool face_within(std::span<const unsigned char> bytes, int index);

}  // namespace hashgen
