#pragma once

// Platform services the screens use, behind small interfaces so tests can
// swap them for fakes.

#include <filesystem>
#include <optional>

#include "widgets/clipboard.hpp"

namespace hashgen {

class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Shows the native open dialog and blocks until it closes; nullopt on cancel.
    virtual std::optional<std::filesystem::path> open_file() = 0;
};

}  // namespace hashgen
