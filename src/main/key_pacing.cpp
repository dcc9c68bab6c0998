/*
 * Sits between GLFW and the callbacks installed before it: on_key and on_char queue every input,
 * and pass_for_frame replays one frame's share to the earlier callbacks in the order received. The
 * callbacks find the object through the window's WindowEvents, so input that arrives after
 * destruction finds null and is dropped.
 */
#include "main/key_pacing.hpp"

#include <GLFW/glfw3.h>

#include "main/window_events.hpp"

namespace hashgen {

KeyPacing::KeyPacing(GLFWwindow* window) : window_(window), queue_(GLFW_REPEAT) {
    window_events_of(window_).key_pacing = this;
    // Saves the callbacks it replaces, and the destructor reinstalls them, so any other object
    // that takes these callbacks over must be created after this one and destroyed before it.
    next_key_ = glfwSetKeyCallback(window_, on_key);
    next_char_ = glfwSetCharCallback(window_, on_char);
}

KeyPacing::~KeyPacing() {
    glfwSetKeyCallback(window_, next_key_);
    glfwSetCharCallback(window_, next_char_);
    window_events_of(window_).key_pacing = nullptr;
}

void KeyPacing::on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (KeyPacing* self = window_events_of(window).key_pacing) {
        QueuedInput input;
        input.kind = QueuedInput::Kind::Key;
        input.key = key;
        input.scancode = scancode;
        input.action = action;
        input.mods = mods;
        self->queue_.push(input);
    }
}

void KeyPacing::on_char(GLFWwindow* window, unsigned int codepoint) {
    if (KeyPacing* self = window_events_of(window).key_pacing) {
        QueuedInput input;
        input.kind = QueuedInput::Kind::Character;
        input.codepoint = codepoint;
        self->queue_.push(input);
    }
}

bool KeyPacing::pass_for_frame() {
    for (const QueuedInput& input : queue_.take_frame()) {
        if (input.kind == QueuedInput::Kind::Key) {
            if (next_key_ != nullptr) {
                next_key_(window_, input.key, input.scancode, input.action, input.mods);
            }
        } else if (next_char_ != nullptr) {
            next_char_(window_, input.codepoint);
        }
    }
    return !queue_.empty();
}

}  // namespace hashgen
