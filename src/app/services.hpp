#pragma once

// Platform services the screens use, behind small interfaces so tests can
// swap them for fakes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hashgen {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts plain text on the system clipboard; false when that failed.
    virtual bool put_text(std::string_view text) = 0;
    // The clipboard's plain text, or nullopt when it holds no text or cannot be read.
    virtual std::optional<std::string> get_text() = 0;
};

class FileDialog {
  public:
    virtual ~FileDialog() = default;
    // Shows the native open dialog and blocks until it closes; nullopt on cancel.
    virtual std::optional<std::filesystem::path> open_file() = 0;
};

}  // namespace hashgen
