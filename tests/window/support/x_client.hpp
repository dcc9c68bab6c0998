#pragma once

// Direct X requests for what the command-line tools cannot do without a
// window manager.

#include <filesystem>
#include <string>

namespace hashgen::test_support {

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
// False when the display cannot be opened.
bool send_close_request(const std::string& display, unsigned long window);

// Drags the file onto the window and drops it there, as a file manager does
// (the XDND protocol, offering text/uri-list). True once the window has
// taken the drop and said it has finished with it.
bool drop_file_on_window(const std::string& display, unsigned long window,
                         const std::filesystem::path& file);

}  // namespace hashgen::test_support
