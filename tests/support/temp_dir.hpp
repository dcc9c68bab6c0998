#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hashgen::test_support {

// A fresh directory under the system's temporary folder, removed with its
// contents on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file of that name in the folder with these contents; its path.
    std::filesystem::path write(const std::string& name, std::string_view contents) const;

  private:
    std::filesystem::path path_;
};

// Bytes that differ from position to position, so a misplaced or repeated
// piece changes every digest.
std::vector<std::byte> patterned_bytes(std::size_t count, unsigned seed = 1);

void write_file(const std::filesystem::path& path, std::span<const std::byte> bytes);
std::vector<std::byte> read_whole_file(const std::filesystem::path& path);

}  // namespace hashgen::test_support
