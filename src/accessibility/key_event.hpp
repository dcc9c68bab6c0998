#pragma once

#include <cstdint>
#include <string>

namespace hashgen::accessibility {

// A key press or release in the window, as a screen reader hears of it
// before the program acts on it.
struct KeyEvent {
    bool press = true;           // false: released
    unsigned int modifiers = 0;  // X modifier mask (Shift 1, Lock 2, Control 4, Mod1 8...)
    unsigned int keysym = 0;     // X keysym
    unsigned int keycode = 0;    // hardware key code
    std::string text;            // what the key typed (UTF-8), else the keysym's name
    std::uint32_t timestamp_ms = 0;
};

}  // namespace hashgen::accessibility
