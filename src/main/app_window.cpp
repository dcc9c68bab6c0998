/*
 * Creates the program's single fixed-size window with an OpenGL 3.0 context, sized from points by
 * the display's content scale, and reads the primary monitor's scale and refresh rate. The
 * constructor stores the window's own WindowEvents as its GLFW user pointer before installing the
 * input callbacks, because each callback reaches that record through window_events_of. Every
 * callback sets input_seen, and a drop also records the first dropped path. The context is made
 * current, and swaps wait for the display.
 */
#include "main/app_window.hpp"

#include <GLFW/glfw3.h>

#include <cmath>
#include <string>

#include "main/glfw_session.hpp"
#include "main/startup_error.hpp"

namespace hashgen {

// Only for windows whose user pointer holds a WindowEvents; a null pointer here would be
// dereferenced.
WindowEvents& window_events_of(GLFWwindow* window) {
    return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window));
}

namespace {

void note_input(GLFWwindow* window) {
    window_events_of(window).input_seen = true;
}

// Installed before the Dear ImGui backend, which chains to them.
void install_input_callbacks(GLFWwindow* window) {
    glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { note_input(w); });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { note_input(w); });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { note_input(w); });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { note_input(w); });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { note_input(w); });
    glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) {
        WindowEvents& events = window_events_of(w);
        events.input_seen = true;
        // Only the first of several dropped paths is kept, and a later drop overwrites one not yet
        // taken.
        if (count > 0 && paths[0] != nullptr) {
            // GLFW hands over the bytes of the decoded file URI: keep them as they are.
            events.dropped_file = std::filesystem::path(std::string(paths[0]));
        }
    });
}

// Rounds to the nearest pixel: 550 points at scale 1.25 is 687.5, which lround makes 688.
int scaled(int points, float scale) {
    return static_cast<int>(std::lround(static_cast<float>(points) * scale));
}

}  // namespace

AppWindow::AppWindow(float scale, const RgbaImage& icon) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // Flat 2D drawing: no depth or stencil buffer to allocate and clear.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    window_ = glfwCreateWindow(scaled(kWindowWidth, scale), scaled(kWindowHeight, scale),
                               kWindowTitle, nullptr, nullptr);
    if (window_ == nullptr) {
        throw StartupError(take_glfw_error_description());
    }
    glfwSetWindowUserPointer(window_, &events_);
    install_input_callbacks(window_);

    // GLFW copies the pixels.
    GLFWimage image{icon.width, icon.height, const_cast<unsigned char*>(icon.pixels.data())};
    glfwSetWindowIcon(window_, 1, &image);

    glfwMakeContextCurrent(window_);
    // An interval of 1 makes each buffer swap wait for one vertical blank.
    glfwSwapInterval(1);
}

AppWindow::~AppWindow() {
    glfwDestroyWindow(window_);
}

float primary_monitor_scale() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) {
        return 1.0f;
    }
    float x_scale = 1.0f;
    float y_scale = 1.0f;
    glfwGetMonitorContentScale(monitor, &x_scale, &y_scale);
    // Only the horizontal scale is used, and a value of zero or less falls back to 1.
    return x_scale > 0.0f ? x_scale : 1.0f;
}

std::optional<int> primary_monitor_refresh_rate() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    // A missing monitor, a missing video mode and a rate of zero or less are all reported as
    // unknown.
    if (mode == nullptr || mode->refreshRate <= 0) {
        return std::nullopt;
    }
    return mode->refreshRate;
}

}  // namespace hashgen
