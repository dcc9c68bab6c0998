// Sees Xlib headers, like selection_stubs.cpp and x_client.cpp.

#include "support/stalled_beside_read.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <memory>
#include <thread>

namespace hashgen::test_support {

namespace {

using Clock = std::chrono::steady_clock;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The next event matching `wanted`, or nothing once `until` has passed.
template <typename Wanted>
std::optional<XEvent> next_event(Display* display, Clock::time_point until, Wanted wanted) {
    // Events that do not match are taken off the queue and dropped, so a caller cannot see them
    // later.
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (wanted(event)) {
                return event;
            }
        }
        // Rounding up keeps a remainder below a millisecond from becoming a zero count, which
        // would return nothing before `until` is reached.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd entry{ConnectionNumber(display), POLLIN, 0};
        poll(&entry, 1, static_cast<int>(left.count()));
    }
}

// Reads and deletes the property; its type and bytes.
std::pair<Atom, std::string> take_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Deleting on read is what tells an INCR owner the piece was taken; 0x7fffffff units reads the
    // whole property.
    XGetWindowProperty(display, window, property, 0, 0x7fffffff, True, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    std::string bytes;
    if (data != nullptr) {
        // For the 8-bit pieces read here, count times format over 8 is the byte count.
        bytes.assign(reinterpret_cast<const char*>(data),
                     count * static_cast<unsigned>(format) / 8);
        XFree(data);
    }
    return {type, bytes};
}

}  // namespace

std::optional<std::string> read_beside_a_stalled_read(const std::string& name,
                                                      std::chrono::milliseconds interval,
                                                      std::chrono::milliseconds patience) {
    // unique_ptr does not call CloseDisplay on a null pointer, so the early return below closes
    // nothing.
    const std::unique_ptr<Display, CloseDisplay> connection(XOpenDisplay(name.c_str()));
    Display* display = connection.get();
    if (display == nullptr) {
        return std::nullopt;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // PropertyChangeMask brings a PropertyNotify each time the owner writes a piece into `taken`.
    XSelectInput(display, window, PropertyChangeMask);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom stalled = XInternAtom(display, "HASHGEN_TEST_STALLED", False);
    const Atom taken = XInternAtom(display, "HASHGEN_TEST_TAKEN", False);

    // Asks for UTF8_STRING into `property` and waits `patience` for the matching SelectionNotify;
    // it only peeks at the type without deleting, so the INCR announcement stays and the owner
    // waits for a deletion that, for `stalled`, never comes.
    const auto answered = [&](Atom property) {
        XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
        XFlush(display);
        const auto notice = next_event(display, Clock::now() + patience, [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.property == property;
        });
        if (!notice) {
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        if (data != nullptr) {
            XFree(data);
        }
        // False when the owner answered, but not with INCR.
        return type == incr;
    };
    // The stalled transfer starts first: its deadline comes while the other
    // is still under way.
    if (!answered(stalled) || !answered(taken)) {
        return std::nullopt;
    }
    // Deleting the INCR announcement asks for the first piece.
    take_property(display, window, taken);
    XFlush(display);
    std::string text;
    for (;;) {
        // Waits for the owner's new value in `taken`; PropertyNotify events for `stalled` are
        // consumed and dropped here.
        const auto piece = next_event(display, Clock::now() + patience, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.atom == taken &&
                   e.xproperty.state == PropertyNewValue;
        });
        if (!piece) {
            return std::nullopt;
        }
        // Sleeping before each take spaces the takes `interval` apart.
        std::this_thread::sleep_for(interval);
        const std::string bytes = take_property(display, window, taken).second;
        XFlush(display);
        // An empty piece ends the INCR transfer, so the collected text is complete.
        if (bytes.empty()) {
            return text;
        }
        text += bytes;
    }
}

}  // namespace hashgen::test_support
