#pragma once

#include <filesystem>

namespace hashgen::window_test {

// A fresh directory under the system's temporary folder, removed with its
// contents on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace hashgen::window_test
