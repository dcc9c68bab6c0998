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

class EventWait {
  public:
    // Returns when the window got an event, the bridge collected a request, or
    // `until` (when given) has passed. Calls to the bridge that ask for nothing
    // are answered without returning. Throws std::runtime_error when not even
    // the X connection can be waited on.
    void wait(GLFWwindow* window, accessibility::AccessibilityBridge& bridge,
              std::optional<std::chrono::steady_clock::time_point> until);

  private:
    // Set once poll() has refused the bridge's descriptors (more of them than
    // the process may hold, say), a fault that would come back at every
    // call: from then on only X is waited on, and the bridge is served when
    // the window wakes or the bridge's own time-out passes.
    bool x_alone_ = false;
};

}  // namespace hashgen
