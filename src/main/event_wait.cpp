#include "main/event_wait.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "accessibility/accessibility_bridge.hpp"

// Last: Xlib's macros (Status, None, ...) would break the headers above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace hashgen {

namespace {

int milliseconds_until(std::chrono::steady_clock::time_point due) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The shorter of two poll() time-outs, -1 being none.
int shorter(int a, int b) {
    if (a < 0) {
        return b;
    }
    return b < 0 ? a : std::min(a, b);
}

}  // namespace

void EventWait::wait(GLFWwindow* window, accessibility::AccessibilityBridge& bridge,
                     std::optional<std::chrono::steady_clock::time_point> until) {
    Display* display = glfwGetX11Display();
    std::vector<pollfd> fds;
    // At least once, even when `until` has passed: a loop that is late for
    // every frame still answers the screen reader between them.
    while (!glfwWindowShouldClose(window) && !bridge.has_requests()) {
        int timeout = until ? milliseconds_until(*until) : -1;
        fds.clear();
        fds.push_back({ConnectionNumber(display), POLLIN, 0});
        timeout = shorter(timeout, bridge.prepare_wait(fds));
        const std::size_t polled = x_alone_ ? 1 : fds.size();
        // Xlib may already hold events it read: poll() would not see them.
        const bool queued = XEventsQueued(display, QueuedAfterFlush) > 0;
        const int ready = queued ? 0 : poll(fds.data(), polled, timeout);
        if (ready < 0 && errno != EINTR) {
            const int error = errno;
            if (polled == 1) {
                throw std::runtime_error("waiting for the X server failed: " +
                                         std::system_category().message(error));
            }
            std::fprintf(stderr,
                         "Warning: waiting for the screen reader failed (%s); it is answered "
                         "only when the window wakes\n",
                         std::system_category().message(error).c_str());
            x_alone_ = true;
        }
        bridge.dispatch(fds, 1);
        if (queued || (fds[0].revents & POLLIN) != 0) {
            glfwPollEvents();
            if (!until) {
                return;
            }
        }
        if (until && milliseconds_until(*until) == 0) {
            return;
        }
    }
}

}  // namespace hashgen
