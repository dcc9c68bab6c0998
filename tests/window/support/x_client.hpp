#pragma once

// Direct X requests for what the command-line tools cannot do without a
// window manager.

#include <string>

namespace hashgen::window_test {

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
// False when the display cannot be opened.
bool send_close_request(const std::string& display, unsigned long window);

}  // namespace hashgen::window_test
