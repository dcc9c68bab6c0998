#pragma once

#include "main/window_events.hpp"
#include "main/window_icon.hpp"

struct GLFWwindow;

namespace hashgen {

inline constexpr int kWindowWidth = 550;   // points
inline constexpr int kWindowHeight = 600;  // points
inline constexpr const char* kWindowTitle = "Hash Generator";

// The program's one window with its OpenGL context, made current. Needs a
// live GlfwSession. Its callbacks record into events().
class AppWindow {
  public:
    // scale: the display's content scale; throws StartupError.
    AppWindow(float scale, const RgbaImage& icon);
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    GLFWwindow* handle() const { return window_; }
    WindowEvents& events() { return events_; }

  private:
    GLFWwindow* window_ = nullptr;
    WindowEvents events_;
};

// The primary monitor's content scale (1 when there is none).
float primary_monitor_scale();

// The primary monitor's refresh rate in Hz, or nullopt when unknown.
std::optional<int> primary_monitor_refresh_rate();

}  // namespace hashgen
