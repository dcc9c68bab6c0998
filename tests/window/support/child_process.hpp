#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hashgen::window_test {

// name=value pairs, the whole environment of a child.
using Environment = std::vector<std::string>;

struct ExitStatus {
    bool exited = false;  // false: killed by a signal
    int code = 0;         // exit code, or the signal number
};

// A started program. Killed (SIGKILL) and reaped on destruction if still running.
class ChildProcess {
  public:
    // stdout and stderr go to the given files (nullopt: /dev/null). Extra
    // descriptors: each (parent fd, child fd) pair is duplicated into the child.
    ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                 const std::optional<std::filesystem::path>& stdout_file = std::nullopt,
                 const std::optional<std::filesystem::path>& stderr_file = std::nullopt,
                 const std::vector<std::pair<int, int>>& extra_fds = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit status once the process ended within `timeout`.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout);
    void kill_now();
    // SIGTERM, then SIGKILL if it has not ended within `grace`.
    void terminate(std::chrono::milliseconds grace);

  private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

struct CommandResult {
    ExitStatus status;
    std::string output;  // stdout
};

// Runs a short command to its end (killed after `timeout`), capturing stdout.
CommandResult run_command(const std::vector<std::string>& argv, const Environment& environment,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The CPU time the process has used so far (user + system), in clock ticks.
long cpu_ticks(pid_t pid);
// The same from a /proc stat file (a process's or one thread's); -1 when unreadable.
long cpu_ticks_of_stat(const std::filesystem::path& stat_file);

}  // namespace hashgen::window_test
