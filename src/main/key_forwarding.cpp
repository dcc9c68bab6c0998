#include "main/key_forwarding.hpp"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <utility>

#include "main/key_description.hpp"
#include "main/window_events.hpp"

namespace hashgen {

namespace {

// The keyboard group (the layout in use, of those the user switches
// between): part of an X key event's state, which GLFW does not pass on.
// Read from the server as the key is passed on, a moment after it was
// pressed.
unsigned int keyboard_group(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return 0;
    }
    return state.group;
}

// The keysym X gives this key code under these modifiers, in the layout in
// use (Cyrillic_ef, not "a", for that key with a Russian layout chosen).
KeySym keysym_of(int scancode, int mods) {
    Display* display = glfwGetX11Display();
    if (display == nullptr || scancode <= 0) {
        return NoSymbol;
    }
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.keycode = static_cast<unsigned int>(scancode);
    event.state = x_modifier_mask(mods) | XkbBuildCoreState(0, keyboard_group(display));
    char ignored[16];
    KeySym keysym = NoSymbol;
    XLookupString(&event, ignored, sizeof ignored, &keysym, nullptr);
    return keysym;
}

std::uint32_t milliseconds_now() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

KeyForwarding::KeyForwarding(GLFWwindow* window, Listener listener)
    : window_(window), listener_(std::move(listener)) {
    window_events_of(window_).key_forwarding = this;
    next_key_ = glfwSetKeyCallback(window_, on_key);
    next_char_ = glfwSetCharCallback(window_, on_char);
}

KeyForwarding::~KeyForwarding() {
    flush();
    glfwSetKeyCallback(window_, next_key_);
    glfwSetCharCallback(window_, next_char_);
    window_events_of(window_).key_forwarding = nullptr;
}

void KeyForwarding::on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    KeyForwarding* self = window_events_of(window).key_forwarding;
    if (self == nullptr) {
        return;
    }
    self->flush();
    HeldKey held{key, scancode, action, mods, {}};
    if (action == GLFW_RELEASE) {
        self->pass(held);  // types nothing: nothing to wait for
    } else {
        self->held_ = std::move(held);
    }
}

void KeyForwarding::on_char(GLFWwindow* window, unsigned int codepoint) {
    KeyForwarding* self = window_events_of(window).key_forwarding;
    if (self == nullptr) {
        return;
    }
    if (self->held_) {
        self->held_->typed += static_cast<char32_t>(codepoint);
    } else if (self->next_char_ != nullptr) {
        // Typed without a key of its own (an input method's text).
        self->next_char_(window, codepoint);
    }
}

void KeyForwarding::flush() {
    if (held_) {
        const HeldKey held = std::move(*held_);
        held_.reset();
        pass(held);
    }
}

void KeyForwarding::pass(const HeldKey& held) {
    const KeySym keysym = keysym_of(held.scancode, held.mods);
    KeyFacts facts;
    facts.press = held.action != GLFW_RELEASE;
    facts.glfw_mods = held.mods;
    facts.keysym = static_cast<unsigned int>(keysym);
    facts.keycode = held.scancode > 0 ? static_cast<unsigned int>(held.scancode) : 0u;
    facts.typed = held.typed;
    facts.keysym_name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
    facts.timestamp_ms = milliseconds_now();
    if (listener_ && listener_(describe_key(facts))) {
        return;  // the listener's own command: the program never sees it
    }
    if (next_key_ != nullptr) {
        next_key_(window_, held.key, held.scancode, held.action, held.mods);
    }
    if (next_char_ != nullptr) {
        for (const char32_t c : held.typed) {
            next_char_(window_, static_cast<unsigned int>(c));
        }
    }
}

}  // namespace hashgen
