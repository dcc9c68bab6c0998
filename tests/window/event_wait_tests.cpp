// The main loop's wait on X and the accessibility bridge when poll() keeps
// failing: the window under a session bus of the test's own, its descriptor
// limit lowered while it idles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/probe_app.hpp"
#include "support/shared_display_test.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"

namespace hashgen::test_support {

using namespace std::chrono_literals;

namespace {

class PollFailure : public SharedDisplayTest {};

// A session bus for one test; the bridge starts the accessibility bus
// through it.
class SessionBus {
  public:
    SessionBus()
        : socket_(folder_.path() / "bus"),
          daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--address=unix:path=" + socket_.string()},
                  c_locale_environment()) {}

    bool ready() const {
        return wait_until([&] { return std::filesystem::exists(socket_); }, 10s);
    }
    // The session's environment with the bridge on and this bus.
    Environment environment(const Environment& session) const {
        Environment environment;
        for (const std::string& variable : session) {
            if (variable != "NO_AT_BRIDGE=1") {
                environment.push_back(variable);
            }
        }
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket_.string());
        return environment;
    }

  private:
    TempDir folder_;
    std::filesystem::path socket_;
    ChildProcess daemon_;
};

// How many descriptors the main thread is polling now; 0 when it is not
// waiting in poll() (x86-64: poll is call 7, ppoll 271; nfds is the second
// argument either way).
unsigned long descriptors_polled(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    std::string fds_address;
    std::string count;
    in >> call >> fds_address >> count;
    if (call != 7 && call != 271) {
        return 0;
    }
    return std::stoul(count, nullptr, 16);
}

long main_thread_ticks(pid_t pid) {
    const std::string id = std::to_string(pid);
    return cpu_ticks_of_stat("/proc/" + id + "/task/" + id + "/stat");
}

// The main thread's CPU ticks in one second.
long ticks_in_a_second(pid_t pid) {
    const long before = main_thread_ticks(pid);
    std::this_thread::sleep_for(1s);
    return main_thread_ticks(pid) - before;
}

// Lowers the process's descriptor limit (soft and hard) while it runs:
// poll() then refuses more descriptors than that, at every call.
void limit_descriptors(pid_t pid, unsigned long limit) {
    const std::string value = std::to_string(limit);
    const auto result = run_command(
        {"prlimit", "--pid", std::to_string(pid), "--nofile=" + value + ":" + value}, {});
    ASSERT_EQ(result.status.code, 0);
}

// (ProbeApp::press_key waits for frames the probe cannot count under a
// lowered limit: it cannot open its frame-count file.)
void press_tab(const XvfbSession& x) {
    run_command({"xdotool", "key", "Tab"}, x.environment());
}

// Starts the window with the bridge connected and waits until its main
// thread polls X and the bridge's descriptors together.
struct BridgedWindow {
    explicit BridgedWindow(const XvfbSession& x) : app(x, bus.environment(x.environment())) {}

    unsigned long wait_for_bridged_poll() {
        unsigned long polled = 0;
        wait_until([&] { return (polled = descriptors_polled(app.process().pid())) >= 2; },
                   kWindowTimeout);
        return polled;
    }

    SessionBus bus;
    ProbeApp app;
};

// poll() refusing the bridge's descriptors for good: one warning, then the
// window waits on X alone, idle and still answering input.
TEST_F(PollFailure, RefusedBridgeDescriptorsLeaveAnIdleWindowWaitingOnX) {
    BridgedWindow window(x());
    ASSERT_TRUE(window.bus.ready());
    const pid_t pid = window.app.process().pid();
    const unsigned long polled = window.wait_for_bridged_poll();
    ASSERT_GE(polled, 2u) << "the bridge never joined the wait";

    limit_descriptors(pid, polled - 1);
    press_tab(x());  // wakes the wait, which then meets the limit
    EXPECT_LE(ticks_in_a_second(pid), 5) << "the main thread spins";
    // The window is back waiting for X after each key.
    EXPECT_TRUE(wait_until([&] { return descriptors_polled(pid) == 1; }, 5s));
    press_tab(x());
    EXPECT_TRUE(wait_until([&] { return descriptors_polled(pid) == 1; }, 5s));
    EXPECT_LE(ticks_in_a_second(pid), 5);
    const std::string errors = window.app.error_output();
    const std::string warning = "Warning: waiting for the screen reader failed (Invalid argument)";
    EXPECT_NE(errors.find(warning), std::string::npos) << errors;
    EXPECT_EQ(errors.find(warning), errors.rfind(warning)) << "warned more than once: " << errors;
}

// Not even X can be waited on: the program ends with status 1 and one
// Error line, as when the X server is lost (Xlib's own wait for X usually
// notices first and reports the connection lost).
TEST_F(PollFailure, ThePollOfXAloneFailingEndsTheProgram) {
    BridgedWindow window(x());
    ASSERT_TRUE(window.bus.ready());
    const pid_t pid = window.app.process().pid();
    ASSERT_GE(window.wait_for_bridged_poll(), 2u) << "the bridge never joined the wait";

    limit_descriptors(pid, 0);
    press_tab(x());
    const auto status = window.app.process().wait_for_exit(10s);
    ASSERT_TRUE(status) << "still running; main thread ticks in a second: "
                        << ticks_in_a_second(pid);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    const std::string errors = window.app.error_output();
    const auto error = errors.find("Error: ");
    EXPECT_NE(error, std::string::npos) << errors;
    EXPECT_EQ(error, errors.rfind("Error: ")) << errors;
}

}  // namespace

}  // namespace hashgen::test_support
