// The one test source that sees Xlib headers.

#include "support/x_client.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace hashgen::test_support {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Sends a format-32 ClientMessage of five longs to the client that created `target`, flushing at
// once.
void send_client_message(Display* display, Window target, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// file:// URI with every byte outside the unreserved set percent-encoded.
std::string file_uri(const std::filesystem::path& file) {
    std::string uri = "file://";
    for (const unsigned char c : file.native()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            // `escaped` holds the percent sign, two hex digits and the terminating NUL.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    // text/uri-list lines end in CRLF.
    return uri + "\r\n";
}

}  // namespace

// True once the WM_DELETE_WINDOW message is sent, not when the window has closed.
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
    // XSync makes the server process the send before the unique_ptr closes the display.
    XSync(display.get(), False);
    return true;
}

// Plays the source side of an XDND drop: Enter and Position, then Drop once the target accepts,
// answering its selection request with the file's URI, until XdndFinished comes or ten seconds
// pass.
bool drop_file_on_window(const std::string& display_name, unsigned long target,
                         const std::filesystem::path& file) {
    const std::unique_ptr<Display, DisplayCloser> owned(XOpenDisplay(display_name.c_str()));
    if (!owned) {
        return false;
    }
    Display* display = owned.get();
    const auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    const Atom enter = atom("XdndEnter");
    const Atom position = atom("XdndPosition");
    const Atom status = atom("XdndStatus");
    const Atom drop = atom("XdndDrop");
    const Atom finished = atom("XdndFinished");
    const Atom selection = atom("XdndSelection");
    const Atom uri_list = atom("text/uri-list");
    const Atom copy = atom("XdndActionCopy");

    const Window source =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The source window owns XdndSelection, so the target's conversion request comes back to this
    // connection.
    XSetSelectionOwner(display, selection, source, CurrentTime);
    int root_x = 0;
    int root_y = 0;
    Window child = 0;
    // The drop point is 20,20 inside `target`, turned into root coordinates as XdndPosition
    // expects.
    XTranslateCoordinates(display, target, DefaultRootWindow(display), 20, 20, &root_x, &root_y,
                          &child);

    const long source_id = static_cast<long>(source);
    // XDND version 5 sits in the top byte of l[1]; bit 0 left clear says the types are the ones
    // listed in l[2..4], here only text/uri-list.
    send_client_message(display, target, enter,
                        {source_id, 5L << 24, static_cast<long>(uri_list), 0, 0});
    // Root x goes in the high 16 bits and y in the low 16, with the copy action in l[4].
    send_client_message(display, target, position,
                        {source_id, 0, (static_cast<long>(root_x) << 16) | root_y, CurrentTime,
                         static_cast<long>(copy)});

    const std::string uri = file_uri(file);
    bool dropped = false;
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms instead of blocking, so the deadline is checked while no event arrives.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event{};
        XNextEvent(display, &event);
        // Only the first XdndStatus leads to a drop; `dropped` makes later ones fall through.
        if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
            // Bit 0 of l[1] is the target's accept flag.
            if ((event.xclient.data.l[1] & 1) == 0) {
                break;  // the window does not accept the drop
            }
            send_client_message(display, target, drop, {source_id, 0, CurrentTime, 0, 0});
            dropped = true;
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            // Any target other than text/uri-list is refused with property None.
            if (request.target == uri_list) {
                XChangeProperty(display, request.requestor, request.property, uri_list, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(uri.data()),
                                static_cast<int>(uri.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
            done = true;
        }
    }
    // Destroying the source window also gives up XdndSelection; XSync lets the server process it
    // before the display closes.
    XDestroyWindow(display, source);
    XSync(display, False);
    return done;
}

}  // namespace hashgen::test_support
