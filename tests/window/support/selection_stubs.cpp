// Besides x_client.cpp, the test source that sees Xlib headers.

#include "support/selection_stubs.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <deque>
#include <stdexcept>

namespace hashgen::test_support {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

Display* open_display(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot open display " + name);
    }
    return display;
}

// Waits until an event is queued or `timeout` passes.
void wait_for_event(Display* display, std::chrono::milliseconds timeout) {
    // XPending flushes pending output and counts events already read into Xlib's queue, which
    // polling the socket alone would miss.
    if (XPending(display) > 0) {
        return;
    }
    pollfd entry{ConnectionNumber(display), POLLIN, 0};
    // The result of poll is ignored: callers check XPending again either way, so readiness and
    // timeout are handled alike.
    poll(&entry, 1, static_cast<int>(timeout.count()));
}

// Answers a SelectionRequest by sending SelectionNotify to the client that made the requestor
// window; a `property` of None tells it the request was refused.
void notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

void set_bytes(Display* display, Window window, Atom property, Atom type, const char* data,
               std::size_t size) {
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), static_cast<int>(size));
}

}  // namespace

// Uses a connection of its own, opened and closed on each call; XInternAtom with False creates the
// atom if it does not exist yet.
unsigned long selection_owner(const std::string& name, const std::string& selection) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return 0;
    }
    const Window owner =
        XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    XCloseDisplay(display);
    return owner;
}

bool kill_client_of(const std::string& name, unsigned long window) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) {
        return false;
    }
    XKillClient(display, window);
    // XSync waits until the server has processed the kill, so the client is gone before true is
    // returned.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

namespace {

// Xlib's default ends the process when a connection is lost; the tests
// stop X servers under their stubs.
int go_on_to_the_exit_handler(Display*) {
    // Installed process-wide by every SelectionConnection; returning lets Xlib go on to the
    // per-display exit handler, which only sets `lost`.
    return 0;
}

}  // namespace

// A connection with a window that owns a selection. It stops serving when
// the connection is lost.
struct SelectionConnection {
    // The initialiser list relies on the declaration order of display, window and selection:
    // XCreateSimpleWindow and `atom` need `display` already set.
    SelectionConnection(const std::string& name, const std::string& selection_name)
        : display(open_display(name)),
          window(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
          selection(atom(selection_name.c_str())) {
        XSetIOErrorHandler(go_on_to_the_exit_handler);
        XSetIOErrorExitHandler(
            display, [](Display*, void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; },
            &lost);
        // Ownership is claimed with CurrentTime and then read back, because the server can refuse
        // it; the throw closes the display itself since no destructor runs for a half-built
        // object.
        XSetSelectionOwner(display, selection, window, CurrentTime);
        if (XGetSelectionOwner(display, selection) != window) {
            XCloseDisplay(display);
            throw std::runtime_error("cannot own " + selection_name);
        }
        // XSync makes the ownership known to the server before the constructor returns, so a test
        // that checks selection_owner right after sees this window.
        XSync(display, False);
    }
    ~SelectionConnection() { close(); }
    void close() {
        if (display != nullptr) {
            XCloseDisplay(display);
            display = nullptr;
        }
    }
    // Called by the serving thread when it stops: after a loss only the
    // thread that found it may use the connection again.
    void close_if_lost() {
        if (lost) {
            close();
        }
    }
    SelectionConnection(const SelectionConnection&) = delete;
    SelectionConnection& operator=(const SelectionConnection&) = delete;

    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    Display* display;
    Window window;
    Atom selection;
    // Set only by the exit handler installed in the constructor; each serve loop stops once it
    // reads true.
    std::atomic<bool> lost{false};
};

// No thread reads this connection's events, so every request for the selection goes unanswered for
// as long as the object lives.
struct SilentSelectionOwner::Connection : SelectionConnection {
    using SelectionConnection::SelectionConnection;
};

SilentSelectionOwner::SilentSelectionOwner(const std::string& display, const std::string& selection)
    : connection_(std::make_unique<Connection>(display, selection)) {}

SilentSelectionOwner::~SilentSelectionOwner() = default;

struct IncrOwner::Connection : SelectionConnection {
    using SelectionConnection::SelectionConnection;
};

// thread_ is declared after connection_ and plan_, so serve starts only once both are set.
IncrOwner::IncrOwner(const std::string& display, Plan plan)
    : connection_(std::make_unique<Connection>(display, "CLIPBOARD")),
      plan_(std::move(plan)),
      thread_([this](std::stop_token stop) { serve(stop); }) {}

// Stopping and joining in the body ends serve before any member it uses is destroyed.
IncrOwner::~IncrOwner() {
    thread_.request_stop();
    thread_.join();
}

void IncrOwner::serve(std::stop_token stop) {
    Display* display = connection_->display;
    const Atom targets = connection_->atom("TARGETS");
    const Atom utf8 = connection_->atom("UTF8_STRING");
    const Atom incr = connection_->atom("INCR");
    // The one transfer under way, if `active`.
    bool active = false;
    // A new UTF8_STRING request replaces whatever transfer is under way, so only one requestor and
    // property are fed at a time.
    Window requestor = 0;
    Atom property = 0;
    std::size_t sent = 0;
    std::size_t pieces = 0;  // of this transfer
    bool piece_due = false;  // the last piece was taken: the next is due at `due`
    // `paused` is never reset, so the pause happens once in the owner's life, not once per
    // transfer.
    bool paused = false;     // the one pause has been taken
    Clock::time_point due{};

    while (!stop.stop_requested() && !connection_->lost) {
        // While a piece is due, wake every millisecond so it is written close to `due`; otherwise
        // every 10 ms.
        wait_for_event(display, piece_due ? 1ms : 10ms);
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                if (request.target == targets) {
                    const std::array<Atom, 2> list{targets, utf8};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), 2);
                    notify(display, request, request.property);
                } else if (request.target == utf8) {
                    // Watching the requestor's properties is what makes its deletions arrive as
                    // the PropertyNotify events handled below.
                    XSelectInput(display, request.requestor, PropertyChangeMask);
                    // The announced size is written as a long because Xlib passes format-32 data
                    // as longs; it may differ from plan_.text, which alone decides what is sent.
                    const long size = plan_.announced ? static_cast<long>(*plan_.announced)
                                                      : static_cast<long>(plan_.text.size());
                    XChangeProperty(display, request.requestor, request.property, incr, 32,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(&size),
                                    1);
                    notify(display, request, request.property);
                    active = true;
                    requestor = request.requestor;
                    property = request.property;
                    sent = 0;
                    pieces = 0;
                    piece_due = false;
                } else {
                    notify(display, request, None);
                }
            } else if (event.type == PropertyNotify && active && !piece_due &&
                       event.xproperty.state == PropertyDelete &&
                       event.xproperty.window == requestor && event.xproperty.atom == property) {
                // A deletion of the transfer property means the requestor took the INCR
                // announcement or the last piece; further deletions are ignored while a piece is
                // already due.
                piece_due = true;
                // `pieces` counts pieces written in this transfer, so with pause {2, 500ms} the
                // announcement and first piece are taken normally, and after the second piece is
                // taken the third waits 500 ms.
                const bool pause_now = plan_.pause && !paused && pieces == plan_.pause->first;
                paused = paused || pause_now;
                due = Clock::now() + (pause_now ? plan_.pause->second : plan_.interval);
            }
        }
        // Nothing to write yet: no transfer, no deletion seen, or the wait not over.
        if (!active || !piece_due || Clock::now() < due) {
            continue;
        }
        piece_due = false;
        // The count compared is pieces_written_, summed over all transfers: with stall_after 3,
        // once three pieces have been written no further piece, not even the empty end, is written
        // and the requestor waits forever.
        if (plan_.stall_after && pieces_written_ == *plan_.stall_after) {
            active = false;  // never another piece
            continue;
        }
        // Pieces are at most piece_bytes and end with an empty one: 10 bytes in pieces of 4 go as
        // 4, 4, 2, then 0 bytes; piece_bytes 0 makes the first piece the empty end.
        const std::size_t piece = std::min(plan_.piece_bytes, plan_.text.size() - sent);
        set_bytes(display, requestor, property, utf8, plan_.text.data() + sent, piece);
        XFlush(display);
        sent += piece;
        if (piece == 0) {
            active = false;
            ++transfers_ended_;
        } else {
            ++pieces;
            ++pieces_written_;
        }
    }
    connection_->close_if_lost();
}

struct DelayedOwner::Connection : SelectionConnection {
    using SelectionConnection::SelectionConnection;
};

DelayedOwner::DelayedOwner(const std::string& display, Plan plan)
    : connection_(std::make_unique<Connection>(display, "CLIPBOARD")),
      plan_(std::move(plan)),
      thread_([this](std::stop_token stop) { serve(stop); }) {}

DelayedOwner::~DelayedOwner() {
    thread_.request_stop();
    thread_.join();
}

void DelayedOwner::serve(std::stop_token stop) {
    Display* display = connection_->display;
    const Atom utf8 = connection_->atom("UTF8_STRING");
    struct Pending {
        XSelectionRequestEvent request;
        Clock::time_point due;
    };
    // Every entry's deadline is its arrival time plus the same delay, so the queue stays ordered
    // by deadline and only its front needs checking.
    std::deque<Pending> pending;
    while (!stop.stop_requested() && !connection_->lost) {
        wait_for_event(display, pending.empty() ? 10ms : 1ms);
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type != SelectionRequest) {
                continue;
            }
            // Only UTF8_STRING requests are queued; every other target, TARGETS included, is
            // refused at once.
            if (event.xselectionrequest.target == utf8) {
                pending.push_back({event.xselectionrequest, Clock::now() + plan_.delay});
            } else {
                notify(display, event.xselectionrequest, None);
            }
        }
        while (!pending.empty() && Clock::now() >= pending.front().due) {
            XSelectionRequestEvent request = pending.front().request;
            pending.pop_front();
            set_bytes(display, request.requestor, request.property, utf8, plan_.text.data(),
                      plan_.text.size());
            if (plan_.stamp_current_time) {
                // CurrentTime is 0, so the notification no longer carries the request's timestamp.
                request.time = CurrentTime;
            }
            // The text is written before the notification, so the requestor finds it in the
            // property when told.
            notify(display, request, request.property);
            ++answers_sent_;
        }
    }
    connection_->close_if_lost();
}

struct FakeClipboardManager::Connection : SelectionConnection {
    using SelectionConnection::SelectionConnection;
};

FakeClipboardManager::FakeClipboardManager(const std::string& display)
    : connection_(std::make_unique<Connection>(display, "CLIPBOARD_MANAGER")),
      thread_([this](std::stop_token stop) { serve(stop); }) {}

FakeClipboardManager::~FakeClipboardManager() {
    thread_.request_stop();
    thread_.join();
}

std::optional<std::string> FakeClipboardManager::saved_text() const {
    std::lock_guard lock(mutex_);
    return saved_;
}

void FakeClipboardManager::serve(std::stop_token stop) {
    Display* display = connection_->display;
    const Window window = connection_->window;
    const Atom clipboard = connection_->atom("CLIPBOARD");
    const Atom save_targets = connection_->atom("SAVE_TARGETS");
    const Atom targets = connection_->atom("TARGETS");
    const Atom utf8 = connection_->atom("UTF8_STRING");
    const Atom saved_property = connection_->atom("MANAGER_SAVED");
    std::optional<XSelectionRequestEvent> save_request;
    std::optional<std::string> saved;

    while (!stop.stop_requested() && !connection_->lost) {
        wait_for_event(display, 10ms);
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // SAVE_TARGETS is not answered at once: the manager asks CLIPBOARD's owner for
                // UTF8_STRING into its own MANAGER_SAVED property, passing on the request's
                // timestamp, and keeps the request until that conversion returns; a later
                // SAVE_TARGETS replaces it.
                if (request.selection == connection_->selection && request.target == save_targets) {
                    save_request = request;
                    XConvertSelection(display, clipboard, utf8, saved_property, window,
                                      request.time);
                    XFlush(display);
                } else if (request.selection == clipboard && saved && request.target == utf8) {
                    set_bytes(display, request.requestor, request.property, utf8, saved->data(),
                              saved->size());
                    notify(display, request, request.property);
                } else if (request.selection == clipboard && saved && request.target == targets) {
                    const std::array<Atom, 2> list{targets, utf8};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), 2);
                    notify(display, request, request.property);
                } else {
                    notify(display, request, None);
                }
            } else if (event.type == SelectionNotify && save_request &&
                       event.xselection.selection == clipboard) {
                // Property None means CLIPBOARD's owner refused the conversion, so nothing is read
                // and `saved` keeps whatever it held.
                if (event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0;
                    unsigned long after = 0;
                    unsigned char* value = nullptr;
                    // Reads up to 1<<20 32-bit units, that is 4 MiB, and deletes the property;
                    // only UTF8_STRING data in format 8 is kept.
                    XGetWindowProperty(display, window, saved_property, 0, 1L << 20, True,
                                       AnyPropertyType, &type, &format, &count, &after, &value);
                    if (value != nullptr && type == utf8 && format == 8) {
                        saved.emplace(reinterpret_cast<const char*>(value), count);
                    }
                    if (value != nullptr) {
                        XFree(value);
                    }
                }
                // The save request is confirmed with its own property when text is held, or
                // refused with None.
                notify(display, *save_request, saved ? save_request->property : None);
                save_request.reset();
                if (saved) {
                    std::lock_guard lock(mutex_);
                    saved_ = saved;
                    // Taking CLIPBOARD makes later CLIPBOARD requests come to this connection,
                    // where the branches above serve the saved copy.
                    XSetSelectionOwner(display, clipboard, window, CurrentTime);
                    XFlush(display);
                }
            }
        }
    }
    connection_->close_if_lost();
}

}  // namespace hashgen::test_support
