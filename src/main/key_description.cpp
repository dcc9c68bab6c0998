#include "main/key_description.hpp"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

namespace hashgen {

namespace {

// GLFW's modifier bits and X's (Shift, Lock, Control, Mod1 = Alt,
// Mod2 = Num Lock, Mod4 = Super).
struct ModifierBit {
    int glfw;
    unsigned int x;
};
constexpr ModifierBit kModifierBits[] = {
    {GLFW_MOD_SHIFT, 1u << 0}, {GLFW_MOD_CAPS_LOCK, 1u << 1}, {GLFW_MOD_CONTROL, 1u << 2},
    {GLFW_MOD_ALT, 1u << 3},   {GLFW_MOD_NUM_LOCK, 1u << 4},  {GLFW_MOD_SUPER, 1u << 6},
};

bool is_character(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

unsigned int x_modifier_mask(int glfw_mods) {
    unsigned int mask = 0;
    for (const ModifierBit& bit : kModifierBits) {
        if ((glfw_mods & bit.glfw) != 0) {
            mask |= bit.x;
        }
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
