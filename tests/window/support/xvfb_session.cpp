/*
 * Starts a private Xvfb server and learns which display number it chose through a pipe that Xvfb
 * writes to via -displayfd. The constructor runs in a fixed order: create the pipe, spawn the
 * server, close the parent's write end, and read the number. It then creates the private home
 * folders and builds the environment that tests hand to every program they run. The destructor
 * stops the server.
 */
#include "support/xvfb_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace hashgen::test_support {

namespace {

// The descriptor number the pipe's write end gets inside Xvfb; it must match the number passed to
// -displayfd.
constexpr int kDisplayFdInChild = 3;

// Reads the display number Xvfb writes once it accepts connections.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads one byte at a time until a newline. Each poll gets only what is left of one overall
    // deadline, so 30 s covers the whole read. End of file throws, and "1\n" becomes "1".
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("Xvfb did not report a display");
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            throw std::runtime_error("Xvfb ended before reporting a display");
        }
        number += c;
    }
    number.pop_back();
    return number;
}

}  // namespace

XvfbSession::XvfbSession(const std::string& screen) {
    int pipe_fds[2];
    // Both ends close on exec; the write end reaches Xvfb only through the descriptor mapping
    // given to ChildProcess.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const Environment server_environment = {"PATH=/usr/bin:/bin"};
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(kDisplayFdInChild), "-screen",
                                 "0", screen, "-nolisten", "tcp", "-noreset"},
        server_environment, std::nullopt, home() / "xvfb.log",
        std::vector<std::pair<int, int>>{{pipe_fds[1], kDisplayFdInChild}});
    // Without this close, a dead Xvfb would not produce end of file, and the read would wait out
    // the whole deadline.
    close(pipe_fds[1]);
    try {
        display_ = ":" + read_display_number(pipe_fds[0], std::chrono::seconds(30));
    } catch (...) {
        close(pipe_fds[0]);
        throw;
    }
    close(pipe_fds[0]);

    for (const char* folder : {"config", "cache", "data", "runtime"}) {
        std::filesystem::create_directories(home() / folder);
    }
    // Owner-only permissions, as XDG_RUNTIME_DIR is expected to have.
    std::filesystem::permissions(home() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Tools are found through the test runner's own PATH, falling back to the system folders.
    const char* path = std::getenv("PATH");
    environment_ = {
        "DISPLAY=" + display_,
        "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
        "HOME=" + home().string(),
        "XDG_CONFIG_HOME=" + (home() / "config").string(),
        "XDG_CACHE_HOME=" + (home() / "cache").string(),
        "XDG_DATA_HOME=" + (home() / "data").string(),
        "XDG_RUNTIME_DIR=" + (home() / "runtime").string(),
        "GSETTINGS_BACKEND=memory",
        "NO_AT_BRIDGE=1",  // no accessibility bus to talk to here
        "LC_ALL=C",
    };
    // A key xdotool holds down while the machine is busy would otherwise
    // repeat (the server's autorepeat starts after 660 ms) and type twice.
    run_command({"xset", "r", "off"}, environment_);
}

// Lets Xvfb remove its lock file and socket.
XvfbSession::~XvfbSession() {
    // Gives Xvfb up to 5 s to exit after being asked.
    server_->terminate(std::chrono::seconds(5));
}

Environment XvfbSession::environment_without_display() const {
    // Copies the environment and removes every DISPLAY= entry.
    Environment without = environment_;
    std::erase_if(without, [](const std::string& entry) { return entry.starts_with("DISPLAY="); });
    return without;
}

}  // namespace hashgen::test_support
