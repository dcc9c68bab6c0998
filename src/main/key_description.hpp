#pragma once

// A key of the window told as a screen reader's bridge expects it: X's
// modifier mask, and the text it typed or else the name of its keysym.

#include <cstdint>
#include <string>

#include "accessibility/key_event.hpp"

namespace hashgen {

// GLFW's modifier bits as X's state mask.
unsigned int x_modifier_mask(int glfw_mods);

struct KeyFacts {
    bool press = true;
    int glfw_mods = 0;
    unsigned int keysym = 0;
    unsigned int keycode = 0;
    std::u32string typed;               // the characters the press typed, if any
    const char* keysym_name = nullptr;  // X's name of the keysym, if it has one
    std::uint32_t timestamp_ms = 0;
};

accessibility::KeyEvent describe_key(const KeyFacts& facts);

}  // namespace hashgen
