#pragma once

#include <filesystem>
#include <optional>

struct GLFWwindow;

namespace hashgen {

class KeyForwarding;
class KeyPacing;

// What the window's callbacks collected since the last frame, and where
// they send keys on (the window's user pointer).
struct WindowEvents {
    bool input_seen = false;                            // any key, mouse or focus event
    std::optional<std::filesystem::path> dropped_file;  // first file of the latest drop
    KeyForwarding* key_forwarding = nullptr;            // while keys pass a listener first
    KeyPacing* key_pacing = nullptr;                    // keys queued for the frames
};

// The events of a window made by AppWindow (its user pointer).
WindowEvents& window_events_of(GLFWwindow* window);

}  // namespace hashgen
