#pragma once

// The program's accessibility: a tree of the widgets of each frame, served
// to screen readers over AT-SPI2 through ATK's bridge. The loop hands it
// every frame's widget record, waits on its file descriptors beside the
// window's, and applies the requests it collected (clicks, new texts).

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "accessibility/key_event.hpp"
#include "accessibility/request.hpp"
#include "widgets/widget_record.hpp"

namespace hashgen::accessibility {

struct WindowFacts;
class AccessibleTree;
class KeySnoopers;

class AccessibilityBridge {
  public:
    // Connects to the accessibility bus. Returns null, connecting nothing,
    // when NO_AT_BRIDGE=1, when there is no session or accessibility bus to
    // reach, or when the bridge cannot start.
    static std::unique_ptr<AccessibilityBridge> start(const std::string& application_name,
                                                      const std::string& window_title);
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    struct Window {
        int x = 0;  // screen position of the window's inside
        int y = 0;
        int width = 0;
        int height = 0;
        bool active = false;
    };
    void frame_drawn(const WidgetRecordList& widgets, const Window& window);

    // A window of another toolkit (an AtkObject*) shown in this process, such
    // as the file dialog: a child of the application while it is shown.
    void window_shown(void* accessible);
    void window_hidden(void* accessible);

    // A key of the window, before the program acts on it: true when the
    // screen reader consumed it (one of its own commands), and the program
    // must then ignore it.
    bool key_event(const KeyEvent& event);

    // Requests collected since the last call, oldest first.
    std::vector<Request> take_requests();
    bool has_requests() const;

    // Waiting: prepare_wait appends the descriptors to watch to `fds` and
    // returns the longest wait in milliseconds (-1: no limit); after the
    // wait, dispatch answers what arrived on them (fds[first...]).
    int prepare_wait(std::vector<pollfd>& fds);
    void dispatch(const std::vector<pollfd>& fds, std::size_t first);
    // Answers what has arrived, without waiting: for a loop that draws
    // without a pause, so that calls are answered between frames.
    void dispatch_pending();

  private:
    AccessibilityBridge();
    struct MainContext;
    std::unique_ptr<MainContext> context_;
    std::unique_ptr<AccessibleTree> tree_;
    std::unique_ptr<KeySnoopers> key_snoopers_;
    bool connected_ = false;
};

}  // namespace hashgen::accessibility
