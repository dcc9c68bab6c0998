#pragma once

// Keys of the window on their way to the toolkit pass a listener first (a
// screen reader's bridge), which may keep one for itself. A press is held
// until the characters it typed have arrived, so the listener hears what
// was typed; it then goes on to the toolkit with them, unless kept.

#include <functional>
#include <optional>
#include <string>

#include "accessibility/key_event.hpp"

struct GLFWwindow;

namespace hashgen {

class KeyForwarding {
  public:
    // True when the listener kept the key.
    using Listener = std::function<bool(const accessibility::KeyEvent&)>;

    // Takes the window's key and character callbacks over, passing on to the
    // ones installed before (the key pacing's, then the toolkit's). Needs
    // the window's WindowEvents as its user pointer.
    KeyForwarding(GLFWwindow* window, Listener listener);
    // Puts the callbacks back.
    ~KeyForwarding();
    KeyForwarding(const KeyForwarding&) = delete;
    KeyForwarding& operator=(const KeyForwarding&) = delete;

    // Passes a press still held on; call after the window's events were
    // taken in.
    void flush();

  private:
    using KeyCallback = void (*)(GLFWwindow*, int, int, int, int);
    using CharCallback = void (*)(GLFWwindow*, unsigned int);
    struct HeldKey {
        int key;
        int scancode;
        int action;
        int mods;
        std::u32string typed;
    };

    static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void on_char(GLFWwindow* window, unsigned int codepoint);
    void pass(const HeldKey& held);

    GLFWwindow* window_;
    Listener listener_;
    KeyCallback next_key_ = nullptr;
    CharCallback next_char_ = nullptr;
    std::optional<HeldKey> held_;
};

}  // namespace hashgen
