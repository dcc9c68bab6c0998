#include "clipboard/x11_connection.hpp"

// clang-format off
#include <poll.h>

#include <algorithm>
#include <array>

// Xlibint.h (for the per-connection error hook) defines min and max.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#undef min
#undef max
// clang-format on

#include "clipboard/x11_connection_loss.hpp"

namespace hashgen {

namespace {

// Another program's window may vanish while we write to it. Xlib's error
// handler is process-wide and its default ends the process; GLFW resets it
// to that default after each of its own checks. A hook on our connection
// alone drops every error on it before any handler sees it.
Bool drop_error(Display*, XErrorEvent*, xError*) {
    return False;
}

constexpr int kLastErrorCode = 255;
// Fewer, larger pieces: each costs the requestor a round trip.
constexpr std::size_t kLargestPiece = std::size_t{4} << 20;

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* display_name) {
    prepare_for_x_connection_loss();
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11Connection> connection(new X11Connection(display));
    if (connection->lost()) {
        return nullptr;
    }
    return connection;
}

X11Connection::X11Connection(Display* display) : display_(display) {
    XSetIOErrorExitHandler(display, on_lost, this);
    for (int code = 1; code <= kLastErrorCode; ++code) {
        XESetWireToError(display, code, drop_error);
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);

    std::array<const char*, 14> names{"CLIPBOARD",
                                      "CLIPBOARD_MANAGER",
                                      "TARGETS",
                                      "TIMESTAMP",
                                      "MULTIPLE",
                                      "SAVE_TARGETS",
                                      "INCR",
                                      "UTF8_STRING",
                                      "STRING",
                                      "TEXT",
                                      "ATOM",
                                      "INTEGER",
                                      "HASHGEN_SAVE_TARGETS",
                                      "HASHGEN_TIME"};
    std::array<Atom, names.size()> values{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False,
                 values.data());
    atoms_ = {values[0],  values[1],  values[2],  values[3],  values[4],
              values[5],  values[6],  values[7],  values[8],  values[9],
              values[10], values[11], values[12], values[13], XA_PRIMARY};

    long max_units = XExtendedMaxRequestSize(display);
    if (max_units == 0) {
        max_units = XMaxRequestSize(display);
    }
    // A quarter of the largest request leaves room for the request's header.
    piece_bytes_ = std::min(kLargestPiece, static_cast<std::size_t>(max_units));
    XFlush(display);
}

// Xlib calls this as if the process were about to end: it has let go of the
// connection's lock, which the call that found the loss will let go of again
// on return, and taken the lock XLockDisplay takes, for good. Give that one
// back and take the first again, so that both stay balanced.
void X11Connection::on_lost(Display* display, void* connection) {
    static_cast<X11Connection*>(connection)->lost_ = true;
    XUnlockDisplay(display);
    LockDisplay(display);
}

XId X11Connection::atom(const char* name) {
    return XInternAtom(display_, name, False);
}

X11Connection::~X11Connection() {
    close();
}

void X11Connection::close() {
    if (display_ == nullptr) {
        return;
    }
    if (!lost_) {
        XDestroyWindow(display_, window_);
    }
    XCloseDisplay(display_);
    display_ = nullptr;
}

int X11Connection::fd() const {
    return ConnectionNumber(display_);
}

XId X11Connection::server_time(std::chrono::milliseconds timeout) {
    XChangeProperty(display_, window_, atoms_.time_probe, atoms_.atom, 32, PropModeAppend, nullptr,
                    0);
    XFlush(display_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    struct Match {
        Window window;
        Atom property;
    } match{window_, atoms_.time_probe};
    const auto is_probe = [](Display*, XEvent* event, XPointer arg) -> Bool {
        const auto* m = reinterpret_cast<const Match*>(arg);
        return event->type == PropertyNotify && event->xproperty.window == m->window &&
               event->xproperty.atom == m->property;
    };
    for (;;) {
        XEvent event{};
        if (XCheckIfEvent(display_, &event, is_probe, reinterpret_cast<XPointer>(&match))) {
            return event.xproperty.time;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || lost_) {
            return CurrentTime;
        }
        pollfd entry{fd(), POLLIN, 0};
        poll(&entry, 1, static_cast<int>(left.count()) + 1);
    }
}

}  // namespace hashgen
