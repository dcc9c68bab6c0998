#include "main/key_description.hpp"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

namespace hashgen {

namespace {

// X's modifier bits.
constexpr unsigned int kShiftMask = 1u << 0;
constexpr unsigned int kLockMask = 1u << 1;
constexpr unsigned int kControlMask = 1u << 2;
constexpr unsigned int kMod1Mask = 1u << 3;  // Alt
constexpr unsigned int kMod2Mask = 1u << 4;  // Num Lock
constexpr unsigned int kMod4Mask = 1u << 6;  // Super

bool is_character(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

unsigned int x_modifier_mask(int glfw_mods) {
    unsigned int mask = 0;
    if ((glfw_mods & GLFW_MOD_SHIFT) != 0) {
        mask |= kShiftMask;
    }
    if ((glfw_mods & GLFW_MOD_CAPS_LOCK) != 0) {
        mask |= kLockMask;
    }
    if ((glfw_mods & GLFW_MOD_CONTROL) != 0) {
        mask |= kControlMask;
    }
    if ((glfw_mods & GLFW_MOD_ALT) != 0) {
        mask |= kMod1Mask;
    }
    if ((glfw_mods & GLFW_MOD_NUM_LOCK) != 0) {
        mask |= kMod2Mask;
    }
    if ((glfw_mods & GLFW_MOD_SUPER) != 0) {
        mask |= kMod4Mask;
    }
    return mask;
}

accessibility::KeyEvent describe_key(const KeyFacts& facts) {
    accessibility::KeyEvent event;
    event.press = facts.press;
    event.modifiers = x_modifier_mask(facts.glfw_mods);
    event.keysym = facts.keysym;
    event.keycode = facts.keycode;
    event.timestamp_ms = facts.timestamp_ms;
    for (const char32_t c : facts.typed) {
        if (is_character(c)) {
            char utf8[5];
            event.text += ImTextCharToUtf8(utf8, static_cast<unsigned int>(c));
        }
    }
    // Keys that type nothing (and releases) go by name, "Tab" or "Shift_L",
    // as the toolkits' bridges send them.
    if (event.text.empty() && facts.keysym_name != nullptr) {
        event.text = facts.keysym_name;
    }
    return event;
}

}  // namespace hashgen
