#include "clipboard/x11_connection_loss.hpp"

#include <X11/Xlib.h>

#include <csignal>

namespace hashgen {

namespace {

// Returns to Xlib, which then calls the connection's exit handler.
int go_on_to_the_exit_handler(Display*) {
    return 0;
}

}  // namespace

void prepare_for_x_connection_loss() {
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(go_on_to_the_exit_handler);
}

}  // namespace hashgen
