#pragma once

// The clipboard thread's own connection to the X server, with a hidden
// window to own selections and receive transfers on. Xlib's headers stay in
// the clipboard's sources: its macros would leak into everything else.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "clipboard/x_id.hpp"

struct _XDisplay;

namespace hashgen {

// X times are milliseconds that wrap around every 49.7 days: `time` is not
// older than `reference`. CurrentTime (0) stands for now.
inline bool not_before(XId time, XId reference) {
    if (time == 0 || reference == 0) {
        return true;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(time - reference)) >= 0;
}

struct SelectionAtoms {
    XId clipboard, clipboard_manager;
    XId targets, timestamp, multiple, save_targets, incr;
    XId utf8_string, string, text, atom, integer;
    XId saved_targets;  // lists the targets a clipboard manager is to save
    XId time_probe;     // the property touched to learn the server's time
    XId primary;        // what is selected (middle click)
};

class X11Connection {
  public:
    // nullptr when the display cannot be opened (nullptr: $DISPLAY).
    static std::unique_ptr<X11Connection> open(const char* display_name);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return display_; }
    int fd() const;
    XId window() const { return window_; }
    const SelectionAtoms& atoms() const { return atoms_; }
    // The most bytes one property change carries; larger texts go in pieces (INCR).
    std::size_t piece_bytes() const { return piece_bytes_; }

    // The server closed the connection or went away: every request on it is
    // now void. Set by Xlib in the thread whose call found out.
    bool lost() const { return lost_; }
    // Closes the connection; nothing may use it afterwards.
    void close();

    // An atom of that name (None when the connection is lost).
    XId atom(const char* name);

    // The server's current time, from a property change on our window
    // (ICCCM asks for real timestamps). CurrentTime (0) if no answer comes
    // within `timeout`; other events stay queued.
    XId server_time(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

  private:
    explicit X11Connection(_XDisplay* display);
    static void on_lost(_XDisplay* display, void* connection);

    _XDisplay* display_;
    XId window_ = 0;
    SelectionAtoms atoms_{};
    std::size_t piece_bytes_ = 0;
    bool lost_ = false;
};

}  // namespace hashgen
