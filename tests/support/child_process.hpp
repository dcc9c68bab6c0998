#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hashgen::test_support {

// name=value pairs, the whole environment of a child.
using Environment = std::vector<std::string>;

// The test's own environment in the C locale, so that system error texts are
// the untranslated ones. `extra` entries ("NAME=value") replace inherited ones.
Environment c_locale_environment(const Environment& extra = {});

// The leak checker needs a thread of its own and cannot run under ptrace:
// children under strace or without threads run with it off.
std::string without_leak_check();

struct ExitStatus {
    bool exited = false;  // false: killed by a signal
    int code = 0;         // exit code, or the signal number
};

// The exit code as a shell reports it: 128 + the signal number when killed.
int shell_exit_code(const ExitStatus& status);

// Picks the ChildProcess constructor that puts stdout on a pipe.
struct PipedOutput {};
inline constexpr PipedOutput kPipedOutput{};

// A started program. Killed (SIGKILL) and reaped on destruction if still running.
class ChildProcess {
  public:
    // stdin is /dev/null; stdout and stderr go to the given files (nullopt:
    // /dev/null). Extra descriptors: each (parent fd, child fd) pair is
    // duplicated into the child.
    ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                 const std::optional<std::filesystem::path>& stdout_file = std::nullopt,
                 const std::optional<std::filesystem::path>& stderr_file = std::nullopt,
                 const std::vector<std::pair<int, int>>& extra_fds = {});
    // stdout on a pipe, read with read_line(). stdin and stderr stay the
    // test's own, so a sanitizer report from the child lands in the test log.
    ChildProcess(PipedOutput, const std::vector<std::string>& argv, const Environment& environment);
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

    // The next line of piped output without its line feed; nullopt at the end.
    std::optional<std::string> read_line();
    // Reads the rest of the piped output and waits for the end, however long
    // it takes; returns shell_exit_code of the status.
    int wait();
    // Every line read so far.
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    std::FILE* output_ = nullptr;
    std::vector<std::string> lines_;
};

struct CommandResult {
    ExitStatus status;
    std::string output;  // stdout
};

// Runs a short command to its end (killed after `timeout`), capturing stdout;
// stdin and stderr are /dev/null.
CommandResult run_command(const std::vector<std::string>& argv, const Environment& environment,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

struct ChildResult {
    int exit_code = -1;  // as shell_exit_code
    std::vector<std::string> lines;
};

// Runs the program in c_locale_environment(extra_environment) to its end, with
// no time limit, and returns every line of its output. stderr stays the
// test's own.
ChildResult run_child(const std::vector<std::string>& argv,
                      const Environment& extra_environment = {});

// The CPU time the process has used so far (user + system), in clock ticks.
long cpu_ticks(pid_t pid);
// The same from a /proc stat file (a process's or one thread's); -1 when unreadable.
long cpu_ticks_of_stat(const std::filesystem::path& stat_file);

}  // namespace hashgen::test_support
