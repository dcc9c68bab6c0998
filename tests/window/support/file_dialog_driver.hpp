#pragma once

// Drives the GTK file chooser the program opens, with X events only.

#include <sys/types.h>

#include <filesystem>

#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

// Waits for the open dialog of process `pid` (any visible window of it other
// than `main_window`, bigger than a tooltip), types `file` into its location
// field and confirms. True once the dialog has closed again.
bool choose_in_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window,
                           const std::filesystem::path& file);

// Waits for the dialog and moves its top-left corner to (screen_x, screen_y),
// e.g. off the main window. True once it is there.
bool move_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window, int screen_x,
                      int screen_y);

// Waits until the open dialog of process `pid` is on screen and has the keyboard.
bool wait_for_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window);

// Waits for the dialog and dismisses it with Escape. True once it has closed.
bool cancel_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window);

}  // namespace hashgen::test_support
