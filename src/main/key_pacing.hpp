#pragma once

// The window's keys and typed characters reach the toolkit a frame's worth
// at a time (key_event_queue.hpp), so no quick tap is lost.

#include "main/key_event_queue.hpp"

struct GLFWwindow;

namespace hashgen {

class KeyPacing {
  public:
    // Takes the window's key and character callbacks over, queueing for the
    // ones installed before (the toolkit's). Needs the window's
    // WindowEvents as its user pointer.
    explicit KeyPacing(GLFWwindow* window);
    // Puts the callbacks back; what is still queued is dropped.
    ~KeyPacing();
    KeyPacing(const KeyPacing&) = delete;
    KeyPacing& operator=(const KeyPacing&) = delete;

    // Passes the next frame's inputs on; call before the frame starts.
    // True while more wait for later frames.
    bool pass_for_frame();

  private:
    using KeyCallback = void (*)(GLFWwindow*, int, int, int, int);
    using CharCallback = void (*)(GLFWwindow*, unsigned int);

    static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void on_char(GLFWwindow* window, unsigned int codepoint);

    GLFWwindow* window_;
    KeyCallback next_key_ = nullptr;
    CharCallback next_char_ = nullptr;
    KeyEventQueue queue_;
};

}  // namespace hashgen
