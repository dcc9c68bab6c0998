#pragma once

// The X command-line tools (xdotool, xwininfo, xprop, import) on a session's display.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The visible window of `pid` titled exactly `title`, once it exists.
std::optional<unsigned long> find_window(const XvfbSession& x, pid_t pid, const std::string& title,
                                         std::chrono::milliseconds timeout);

// The window's client area on the screen (xwininfo).
std::optional<ScreenRect> window_rect(const XvfbSession& x, unsigned long window);

// xprop's output for one property of the window; `format` as xprop -f takes
// it (e.g. "32c"), `layout` as its display format (e.g. "=$0,$1\n").
std::string window_property(const XvfbSession& x, unsigned long window, const std::string& name,
                            const std::string& format = {}, const std::string& layout = {});

// Moves the pointer there (screen coordinates) and clicks the left button.
void click_at(const XvfbSession& x, int screen_x, int screen_y);

// Presses and releases a key or chord ("Tab", "ctrl+v") at once, for the
// file dialog and other programs' windows (the program's own window:
// ProbeApp::press_key, which waits for the frames between).
void tap_key(const XvfbSession& x, const std::string& keys);

// Gives key code `keycode` (one with no symbol in Xvfb's map) the keysym
// `keysym` ("dead_acute", "0x101f600") for as long as it lives, so that
// xdotool finds a real key for it. Left to itself, xdotool maps a spare key
// just for the moment of typing, a change the program may see only after
// the key press (the character is then lost), and the input method sees
// no real key.
class MappedKey {
  public:
    MappedKey(const XvfbSession& x, int keycode, const std::string& keysym);
    ~MappedKey();
    MappedKey(const MappedKey&) = delete;
    MappedKey& operator=(const MappedKey&) = delete;

  private:
    const XvfbSession& x_;
    std::string keycode_;
};

// Saves the screen area as a PNG file.
bool screenshot(const XvfbSession& x, const ScreenRect& area, const std::filesystem::path& png);

}  // namespace hashgen::test_support
