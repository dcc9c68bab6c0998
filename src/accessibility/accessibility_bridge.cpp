#include "accessibility/accessibility_bridge.hpp"

#include <atk-bridge.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "accessibility/accessible_tree.hpp"
#include "accessibility/key_snoopers.hpp"

namespace hashgen::accessibility {

namespace {

bool env_is(const char* name, std::string_view value) {
    const char* set = std::getenv(name);
    return set != nullptr && value == set;
}

// A bus the bridge could reach without starting one: D-Bus would otherwise
// launch a session bus of its own for a program started without one.
bool bus_reachable() {
    if (std::getenv("AT_SPI_BUS_ADDRESS") != nullptr ||
        std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

}  // namespace

// The GLib main context the bridge's connection is attached to (the
// default one), owned by this thread while the bridge runs.
struct AccessibilityBridge::MainContext {
    MainContext() : context(g_main_context_default()) { g_main_context_acquire(context); }
    ~MainContext() { g_main_context_release(context); }
    MainContext(const MainContext&) = delete;
    MainContext& operator=(const MainContext&) = delete;

    GMainContext* context;
    gint max_priority = 0;
    std::vector<GPollFD> fds;
};

AccessibilityBridge::AccessibilityBridge() = default;

// The order matters: the bridge hears of the objects' end while it still
// runs; its cleanup then removes the listeners it put on their signals and
// on the keys (through the root and key listeners still installed); only
// then do the objects go.
AccessibilityBridge::~AccessibilityBridge() {
    tree_->retire_all();
    if (connected_) {
        atk_bridge_adaptor_cleanup();
    }
    uninstall_atk_util();
    tree_.reset();
    key_snoopers_.reset();
}

std::unique_ptr<AccessibilityBridge> AccessibilityBridge::start(const std::string& application_name,
                                                                const std::string& window_title) {
    if (env_is("NO_AT_BRIDGE", "1") || !bus_reachable()) {
        return nullptr;
    }
    std::unique_ptr<AccessibilityBridge> bridge(new AccessibilityBridge);
    bridge->context_ = std::make_unique<MainContext>();
    bridge->tree_ =
        std::make_unique<AccessibleTree>(application_name.c_str(), window_title.c_str());
    bridge->key_snoopers_ = std::make_unique<KeySnoopers>();
    install_atk_util(bridge->tree_->application(), *bridge->key_snoopers_);
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        return nullptr;
    }
    bridge->connected_ = true;
    return bridge;
}

void AccessibilityBridge::frame_drawn(const WidgetRecordList& widgets, const Window& window) {
    tree_->update(widgets,
                  WindowFacts{window.x, window.y, window.width, window.height, window.active});
}

void AccessibilityBridge::window_shown(void* accessible) {
    if (ATK_IS_OBJECT(accessible)) {
        add_application_window(tree_->application(), ATK_OBJECT(accessible));
    }
}

void AccessibilityBridge::window_hidden(void* accessible) {
    if (ATK_IS_OBJECT(accessible)) {
        remove_application_window(tree_->application(), ATK_OBJECT(accessible));
    }
}

bool AccessibilityBridge::key_event(const KeyEvent& event) {
    // The bridge asks the screen reader and waits for its answer (in a
    // nested loop of this thread's main context, which it may dispatch).
    return key_snoopers_->deliver(event);
}

std::vector<Request> AccessibilityBridge::take_requests() {
    return tree_->take_requests();
}

bool AccessibilityBridge::has_requests() const {
    return tree_->has_requests();
}

int AccessibilityBridge::prepare_wait(std::vector<pollfd>& fds) {
    MainContext& main = *context_;
    g_main_context_prepare(main.context, &main.max_priority);
    gint timeout = -1;
    if (main.fds.empty()) {
        main.fds.resize(8);
    }
    for (;;) {
        const gint needed =
            g_main_context_query(main.context, main.max_priority, &timeout, main.fds.data(),
                                 static_cast<gint>(main.fds.size()));
        if (static_cast<std::size_t>(needed) <= main.fds.size()) {
            main.fds.resize(static_cast<std::size_t>(needed));
            break;
        }
        main.fds.resize(static_cast<std::size_t>(needed));
    }
    for (const GPollFD& fd : main.fds) {
        fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
    }
    return timeout;
}

void AccessibilityBridge::dispatch(const std::vector<pollfd>& fds, std::size_t first) {
    MainContext& main = *context_;
    for (std::size_t index = 0; index < main.fds.size() && first + index < fds.size(); ++index) {
        main.fds[index].revents = static_cast<gushort>(fds[first + index].revents);
    }
    if (g_main_context_check(main.context, main.max_priority, main.fds.data(),
                             static_cast<gint>(main.fds.size()))) {
        g_main_context_dispatch(main.context);
    }
}

void AccessibilityBridge::dispatch_pending() {
    // One poll() with no time-out, and what is ready dispatched.
    g_main_context_iteration(context_->context, FALSE);
}

}  // namespace hashgen::accessibility
