// A key told as a screen reader's bridge expects it: modifier mask, and the
// text it typed or else its keysym's name.

#include "main/key_description.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace hashgen {
namespace {

struct Case {
    const char* what;
    int mods;
    std::u32string typed;
    const char* name;
    unsigned int mask;
    std::string text;
};

TEST(KeyDescription, ModifiersAndTextAsTheBridgeExpects) {
    const Case cases[] = {
        {"a letter", 0, U"a", "a", 0, "a"},
        {"typed text wins over the name", GLFW_MOD_SHIFT, U"A", "A", 1, "A"},
        {"beyond ASCII", 0, U"\u00e9", "eacute", 0, "\u00e9"},
        {"another script", 0, U"\u0431", "Cyrillic_be", 0, "\u0431"},
        {"beyond the BMP", 0, U"\U0001F600", nullptr, 0, "\U0001F600"},
        {"a key that types nothing", 0, U"", "Tab", 0, "Tab"},
        {"Shift+Tab", GLFW_MOD_SHIFT, U"", "ISO_Left_Tab", 1, "ISO_Left_Tab"},
        {"Ctrl+V types nothing", GLFW_MOD_CONTROL, U"", "v", 4, "v"},
        {"every modifier",
         GLFW_MOD_SHIFT | GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER | GLFW_MOD_CAPS_LOCK |
             GLFW_MOD_NUM_LOCK,
         U"", "Super_L", 1 | 2 | 4 | 8 | 16 | 64, "Super_L"},
        {"no character, no name", 0, U"", nullptr, 0, ""},
        {"a lone surrogate is no character", 0, std::u32string(1, char32_t{0xD800}), "x", 0, "x"},
        {"out of Unicode", 0, std::u32string(1, char32_t{0x110000}), nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        KeyFacts facts;
        facts.glfw_mods = c.mods;
        facts.typed = c.typed;
        facts.keysym_name = c.name;
        facts.keysym = 0xff09;
        facts.keycode = 23;
        facts.timestamp_ms = 99;
        const accessibility::KeyEvent event = describe_key(facts);
        EXPECT_EQ(event.modifiers, c.mask) << c.what;
        EXPECT_EQ(event.text, c.text) << c.what;
        EXPECT_TRUE(event.press) << c.what;
        EXPECT_EQ(event.keysym, 0xff09u) << c.what;
        EXPECT_EQ(event.keycode, 23u) << c.what;
        EXPECT_EQ(event.timestamp_ms, 99u) << c.what;
    }
    KeyFacts release;
    release.press = false;
    release.keysym_name = "a";
    EXPECT_FALSE(describe_key(release).press);
    EXPECT_EQ(describe_key(release).text, "a");
}

}  // namespace
}  // namespace hashgen
