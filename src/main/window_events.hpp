#pragma once

#include <filesystem>
#include <optional>

namespace hashgen {

// What the window's callbacks collected since the last frame.
struct WindowEvents {
    bool input_seen = false;                            // any key, mouse or focus event
    std::optional<std::filesystem::path> dropped_file;  // first file of the latest drop
};

}  // namespace hashgen
