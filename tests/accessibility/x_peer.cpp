// What the accessibility tests need of X that the command-line tools cannot
// do without a window manager:
//   x_peer close DISPLAY WINDOW     sends WM_DELETE_WINDOW, as a close button does
//   x_peer key DISPLAY GROUP KEYCODE
//       locks the keyboard group (0: the first layout) and taps the key
//   x_peer clipboard-manager DISPLAY
//       acts as the desktop's clipboard manager until its standard input
//       closes, then prints the text it was asked to keep ("" when none).

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "support/selection_stubs.hpp"
#include "support/x_client.hpp"

namespace {

int usage() {
    std::fputs(
        "usage: x_peer close DISPLAY WINDOW | x_peer key DISPLAY GROUP KEYCODE |"
        " x_peer clipboard-manager DISPLAY\n",
        stderr);
    return 2;
}

// A tap as a person makes it: down, a moment, up.
int tap_in_group(const char* display_name, unsigned int group, unsigned int keycode) {
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        return 1;
    }
    XkbLockGroup(display, XkbUseCoreKbd, group);
    XSync(display, False);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hashgen::test_support;
    if (argc == 4 && std::string_view(argv[1]) == "close") {
        return send_close_request(argv[2], std::strtoul(argv[3], nullptr, 0)) ? 0 : 1;
    }
    if (argc == 5 && std::string_view(argv[1]) == "key") {
        return tap_in_group(argv[2], static_cast<unsigned int>(std::strtoul(argv[3], nullptr, 0)),
                            static_cast<unsigned int>(std::strtoul(argv[4], nullptr, 0)));
    }
    if (argc == 3 && std::string_view(argv[1]) == "clipboard-manager") {
        const FakeClipboardManager manager(argv[2]);
        std::cout << "ready" << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        std::cout << manager.saved_text().value_or("") << std::flush;
        return 0;
    }
    return usage();
}
