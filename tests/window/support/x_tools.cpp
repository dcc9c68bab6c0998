/*
 * Runs the X command-line tools against one XvfbSession and reads their text output, passing the
 * session's environment to each run_command call so every tool talks to that display. find_window
 * polls xdotool until a matching window shows up. window_rect and window_property parse or return
 * what xwininfo and xprop print. MappedKey is a scope guard: its constructor binds a keysym with
 * xmodmap and its destructor clears it.
 */
#include "support/x_tools.hpp"

#include <regex>
#include <sstream>
#include <thread>

#include "support/wait_until.hpp"

namespace hashgen::test_support {

using namespace std::chrono_literals;

std::optional<unsigned long> find_window(const XvfbSession& x, pid_t pid, const std::string& title,
                                         std::chrono::milliseconds timeout) {
    std::optional<unsigned long> found;
    // Polls every 50 ms until the timeout. The title is wrapped in ^ and $, so xdotool's pattern
    // must match the whole name.
    wait_until(
        [&] {
            const CommandResult result =
                run_command({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid),
                             "--name", "^" + title + "$"},
                            x.environment());
            std::istringstream ids(result.output);
            unsigned long id = 0;
            // Only the first id xdotool prints is used; empty output leaves found unset, and
            // polling goes on.
            if (ids >> id) {
                found = id;
            }
            return found.has_value();
        },
        timeout, 50ms);
    return found;
}

std::optional<ScreenRect> window_rect(const XvfbSession& x, unsigned long window) {
    const CommandResult result =
        run_command({"xwininfo", "-id", std::to_string(window)}, x.environment());
    ScreenRect rect;
    int found = 0;
    // Each label found in a line stores the number after it and counts one.
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &rect.x},
                                                   {"Absolute upper-left Y:", &rect.y},
                                                   {"Width:", &rect.width},
                                                   {"Height:", &rect.height}};
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [label, value] : fields) {
            const auto at = line.find(label);
            if (at != std::string::npos) {
                *value = std::stoi(line.substr(at + std::string(label).size()));
                ++found;
            }
        }
    }
    // Anything other than exactly four matches, such as empty output from a failed xwininfo, gives
    // nullopt.
    if (found != 4) {
        return std::nullopt;
    }
    return rect;
}

std::string window_property(const XvfbSession& x, unsigned long window, const std::string& name,
                            const std::string& format, const std::string& layout) {
    std::vector<std::string> argv = {"xprop", "-id", std::to_string(window), "-notype"};
    // xprop takes "-f name format [layout]" before the property name; layout is only passed when a
    // format is given.
    if (!format.empty()) {
        argv.insert(argv.end(), {"-f", name, format});
        if (!layout.empty()) {
            argv.push_back(layout);
        }
    }
    argv.push_back(name);
    return run_command(argv, x.environment()).output;
}

void click_at(const XvfbSession& x, int screen_x, int screen_y) {
    run_command({"xdotool", "mousemove", std::to_string(screen_x), std::to_string(screen_y)},
                x.environment());
    run_command({"xdotool", "click", "1"}, x.environment());
}

void tap_key(const XvfbSession& x, const std::string& keys) {
    run_command({"xdotool", "key", keys}, x.environment());
}

MappedKey::MappedKey(const XvfbSession& x, int keycode, const std::string& keysym)
    : x_(x), keycode_(std::to_string(keycode)) {
    // Binds the keysym for this object's lifetime; the destructor's "keycode N =" with nothing
    // after it clears the binding again.
    run_command({"xmodmap", "-e", "keycode " + keycode_ + " = " + keysym}, x_.environment());
}

MappedKey::~MappedKey() {
    run_command({"xmodmap", "-e", "keycode " + keycode_ + " ="}, x_.environment());
}

bool screenshot(const XvfbSession& x, const ScreenRect& area, const std::filesystem::path& png) {
    std::ostringstream crop;
    // ImageMagick geometry WIDTHxHEIGHT+X+Y, e.g. 550x600+10+20; +repage then drops the crop
    // offset from the PNG.
    crop << area.width << 'x' << area.height << '+' << area.x << '+' << area.y;
    const CommandResult result =
        run_command({"import", "-window", "root", "-crop", crop.str(), "+repage", png.string()},
                    x.environment());
    // Counts as success only if import exited normally with status 0 and the file exists.
    return result.status.exited && result.status.code == 0 && std::filesystem::exists(png);
}

}  // namespace hashgen::test_support
