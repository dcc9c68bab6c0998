#pragma once

// Waiting for the next frame while a screen reader may call: the window's
// X connection and the accessibility bridge's descriptors in one poll(), so
// the loop sleeps without a timer and still answers at once.

#include <chrono>
#include <optional>

struct GLFWwindow;

namespace hashgen {

namespace accessibility {
class AccessibilityBridge;
}

// Returns when the window got an event, the bridge collected a request, or
// `until` (when given) has passed. Calls to the bridge that ask for nothing
// are answered without returning.
void wait_for_window_or_bridge(GLFWwindow* window, accessibility::AccessibilityBridge& bridge,
                               std::optional<std::chrono::steady_clock::time_point> until);

}  // namespace hashgen
