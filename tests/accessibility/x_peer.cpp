// What the accessibility tests need of X that the command-line tools cannot
// do without a window manager:
//   x_peer close DISPLAY WINDOW     sends WM_DELETE_WINDOW, as a close button does
//   x_peer clipboard-manager DISPLAY
//       acts as the desktop's clipboard manager until its standard input
//       closes, then prints the text it was asked to keep ("" when none).

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "support/selection_stubs.hpp"
#include "support/x_client.hpp"

namespace {

int usage() {
    std::fputs("usage: x_peer close DISPLAY WINDOW | x_peer clipboard-manager DISPLAY\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hashgen::test_support;
    if (argc == 4 && std::string_view(argv[1]) == "close") {
        return send_close_request(argv[2], std::strtoul(argv[3], nullptr, 0)) ? 0 : 1;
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
