// The one test source that sees Xlib headers.

#include "support/x_client.hpp"

#include <X11/Xlib.h>

#include <memory>

namespace hashgen::window_test {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

bool send_close_request(const std::string& display_name, unsigned long window) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_name.c_str()));
    if (!display) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    XSync(display.get(), False);
    return true;
}

}  // namespace hashgen::window_test
