#include "support/file_dialog_driver.hpp"

#include <optional>
#include <sstream>

#include "support/probe_app.hpp"
#include "support/wait_until.hpp"
#include "support/x_tools.hpp"

namespace hashgen::test_support {

using namespace std::chrono_literals;

namespace {

std::optional<unsigned long> dialog_window(const XvfbSession& x, pid_t pid,
                                           unsigned long main_window) {
    const CommandResult result = run_command(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, x.environment());
    std::istringstream ids(result.output);
    for (unsigned long id = 0; ids >> id;) {
        if (id == main_window) {
            continue;
        }
        const auto rect = window_rect(x, id);
        if (rect && rect->width >= 300 && rect->height >= 200) {
            return id;
        }
    }
    return std::nullopt;
}

// The window that has the keyboard focus.
std::optional<unsigned long> focused_window(const XvfbSession& x) {
    const CommandResult result = run_command({"xdotool", "getwindowfocus"}, x.environment());
    unsigned long id = 0;
    if (std::istringstream(result.output) >> id) {
        return id;
    }
    return std::nullopt;
}

std::optional<unsigned long> wait_for_dialog(const XvfbSession& x, pid_t pid,
                                             unsigned long main_window) {
    std::optional<unsigned long> dialog;
    wait_until(
        [&] {
            dialog = dialog_window(x, pid, main_window);
            return dialog.has_value();
        },
        kWindowTimeout, 50ms);
    if (dialog) {
        // No window manager gives it the keyboard: take it, and go on once it has it.
        run_command({"xdotool", "windowfocus", std::to_string(*dialog)}, x.environment());
        if (!wait_until([&] { return focused_window(x) == dialog; }, kWindowTimeout, 20ms)) {
            return std::nullopt;
        }
    }
    return dialog;
}

bool wait_for_dialog_gone(const XvfbSession& x, pid_t pid, unsigned long main_window) {
    return wait_until([&] { return !dialog_window(x, pid, main_window); }, kWindowTimeout, 50ms);
}

}  // namespace

bool choose_in_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window,
                           const std::filesystem::path& file) {
    if (!wait_for_dialog(x, pid, main_window)) {
        return false;
    }
    // GTK handles the keys in order: the location field that ctrl+l opens
    // has the keyboard before the first typed character arrives.
    tap_key(x, "ctrl+l");
    run_command({"xdotool", "type", "--delay", "5", file.string()}, x.environment());
    // GTK ignores a Return that comes while it is still completing the typed
    // path (most first presses here): while the dialog stays, Return is
    // pressed again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        tap_key(x, "Return");
        if (wait_until([&] { return !dialog_window(x, pid, main_window); }, 500ms, 20ms)) {
            return true;
        }
    }
    return wait_for_dialog_gone(x, pid, main_window);
}

bool move_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window, int screen_x,
                      int screen_y) {
    const auto dialog = wait_for_dialog(x, pid, main_window);
    if (!dialog) {
        return false;
    }
    // GTK may still place it after it is shown: move it until it stays.
    return wait_until(
        [&] {
            run_command({"xdotool", "windowmove", std::to_string(*dialog), std::to_string(screen_x),
                         std::to_string(screen_y)},
                        x.environment());
            std::this_thread::sleep_for(100ms);
            const auto rect = window_rect(x, *dialog);
            return rect && rect->x == screen_x && rect->y == screen_y;
        },
        kWindowTimeout, 50ms);
}

bool wait_for_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window) {
    return wait_for_dialog(x, pid, main_window).has_value();
}

bool cancel_file_dialog(const XvfbSession& x, pid_t pid, unsigned long main_window) {
    if (!wait_for_dialog(x, pid, main_window)) {
        return false;
    }
    tap_key(x, "Escape");
    return wait_for_dialog_gone(x, pid, main_window);
}

}  // namespace hashgen::test_support
