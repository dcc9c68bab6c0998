/*
 * Starts test programs with posix_spawnp under an explicit environment and reports how they ended.
 * Each start fills a SpawnActions list that sets the child's descriptors before exec. ChildProcess
 * keeps the pid, the decoded status once reaped and, for the piped form, a stdio stream over the
 * pipe's read end. Non-blocking reaping happens only in running(), which caches the status so a
 * pid is never waited twice.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/wait_until.hpp"

extern char** environ;

namespace hashgen::test_support {

namespace {

// These are pointers into the strings themselves, ending in the nullptr that exec needs, and they
// stay valid only while strings is unchanged.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// For example, a child killed by SIGKILL gives {false, 9}.
ExitStatus decode(int raw) {
    if (WIFEXITED(raw)) {
        return {true, WEXITSTATUS(raw)};
    }
    return {false, WTERMSIG(raw)};
}

// Owns the action list so that it is destroyed on every path out of a spawn.
class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// With nullopt the descriptor goes to /dev/null; otherwise the file is created or truncated with
// mode 0644.
void redirect(SpawnActions& actions, int fd, const std::optional<std::filesystem::path>& file) {
    const std::string path = file ? file->string() : "/dev/null";
    posix_spawn_file_actions_addopen(actions.get(), fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
}

// Starts the program; 0 or the posix_spawnp error.
int spawn(pid_t& pid, SpawnActions& actions, const std::vector<std::string>& argv,
          const Environment& environment) {
    auto args = c_strings(argv);
    auto env = c_strings(environment);
    // posix_spawnp searches PATH for argv[0], and env is the child's whole environment.
    return posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), env.data());
}

// The match includes the "=", so "LANGUAGE=x" is not taken for a replacement named LANG.
bool replaced_by(const char* entry, const Environment& extra) {
    for (const auto& replacement : extra) {
        const auto name_length = replacement.find('=') + 1;
        if (std::strncmp(entry, replacement.c_str(), name_length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Inherited entries starting with "LC_" or "LANG" are dropped, including LANGUAGE. LC_ALL=C is
// then added, with the extra entries last.
Environment c_locale_environment(const Environment& extra) {
    Environment entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LC_", 3) != 0 && std::strncmp(*entry, "LANG", 4) != 0 &&
            !replaced_by(*entry, extra)) {
            entries.emplace_back(*entry);
        }
    }
    entries.emplace_back("LC_ALL=C");
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The test's other ASAN_OPTIONS settings are kept in front of the added one.
std::string without_leak_check() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (inherited != nullptr ? inherited : "") +
           ":detect_leaks=0";
}

// For example, exit 3 gives 3, and SIGKILL (9) gives 137.
int shell_exit_code(const ExitStatus& status) {
    return status.exited ? status.code : 128 + status.code;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const std::optional<std::filesystem::path>& stdout_file,
                           const std::optional<std::filesystem::path>& stderr_file,
                           const std::vector<std::pair<int, int>>& extra_fds) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    redirect(actions, 1, stdout_file);
    redirect(actions, 2, stderr_file);
    // These are applied after the redirections, so a pair whose child fd is 1 or 2 overrides the
    // file set up for it.
    for (const auto& [parent_fd, child_fd] : extra_fds) {
        posix_spawn_file_actions_adddup2(actions.get(), parent_fd, child_fd);
    }
    if (spawn(pid_, actions, argv, environment) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProcess::ChildProcess(PipedOutput, const std::vector<std::string>& argv,
                           const Environment& environment) {
    // O_CLOEXEC keeps both ends out of the child; the dup2 onto stdout makes a copy without that
    // flag.
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int spawn_error = 0;
    {
        SpawnActions actions;
        posix_spawn_file_actions_adddup2(actions.get(), pipe_fds[1], STDOUT_FILENO);
        spawn_error = spawn(pid_, actions, argv, environment);
    }
    // The parent must close its write end, or the read end would never reach end of file after the
    // child exits.
    close(pipe_fds[1]);
    if (spawn_error != 0) {
        close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    output_ = fdopen(pipe_fds[0], "r");
}

ChildProcess::~ChildProcess() {
    kill_now();
    if (output_ != nullptr) {
        std::fclose(output_);
    }
}

bool ChildProcess::running() {
    if (status_) {
        return false;
    }
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child runs.
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = decode(raw);
        return false;
    }
    return true;
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    // Polls every 5 ms; status_ stays empty if the timeout passes first.
    wait_until([this] { return !running(); }, timeout, 5ms);
    return status_;
}

// The blocking waitpid after SIGKILL reaps the child and records its status.
void ChildProcess::kill_now() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        waitpid(pid_, &raw, 0);
        status_ = decode(raw);
    }
}

// The final kill_now does nothing when the child ended within grace.
void ChildProcess::terminate(std::chrono::milliseconds grace) {
    if (running()) {
        ::kill(pid_, SIGTERM);
        wait_for_exit(grace);
    }
    kill_now();
}

// The last line is returned even without a line feed, and every line returned is also kept in
// lines_.
std::optional<std::string> ChildProcess::read_line() {
    if (output_ == nullptr) {
        return std::nullopt;
    }
    std::string line;
    int c;
    while ((c = std::fgetc(output_)) != EOF) {
        if (c == '\n') {
            lines_.push_back(line);
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
    if (line.empty()) {
        return std::nullopt;
    }
    lines_.push_back(line);
    return line;
}

// Draining the pipe first lets a child that is blocked on a full pipe finish. A waitpid failure
// returns -1 and leaves status_ unset.
int ChildProcess::wait() {
    while (read_line()) {
    }
    if (!status_) {
        int raw = 0;
        if (waitpid(pid_, &raw, 0) != pid_) {
            return -1;
        }
        status_ = decode(raw);
    }
    return shell_exit_code(*status_);
}

CommandResult run_command(const std::vector<std::string>& argv, const Environment& environment,
                          std::chrono::milliseconds timeout) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = -1;
    int spawn_error = 0;
    {
        SpawnActions actions;
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(actions.get(), pipe_fds[1], 1);
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
        spawn_error = spawn(pid, actions, argv, environment);
    }
    close(pipe_fds[1]);
    if (spawn_error != 0) {
        close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }

    // A watchdog ends a command that hangs; the pipe then reaches its end.
    std::atomic<bool> finished{false};
    // On timeout, SIGKILL ends the child, which closes the pipe's write end so the read loop
    // stops.
    std::thread watchdog([&] {
        if (!wait_until([&] { return finished.load(); }, timeout)) {
            ::kill(pid, SIGKILL);
        }
    });
    CommandResult result;
    char buffer[4096];
    // read returns 0 at end of file. EINTR retries, and any other error keeps the output read so
    // far.
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // finished is set only after the reap, and join waits for the watchdog to see it.
    finished = true;
    watchdog.join();
    result.status = decode(raw);
    return result;
}

ChildResult run_child(const std::vector<std::string>& argv, const Environment& extra_environment) {
    ChildProcess child(kPipedOutput, argv, c_locale_environment(extra_environment));
    ChildResult result;
    result.exit_code = child.wait();
    result.lines = child.lines();
    return result;
}

long cpu_ticks(pid_t pid) {
    return cpu_ticks_of_stat(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
}

// The line reads "pid (name) state …", and the fields from 3 on start two bytes past the last ")".
// With no ")" the result is -1, as for a file that did not open.
long cpu_ticks_of_stat(const std::filesystem::path& stat_file) {
    std::ifstream in(stat_file);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: count fields after it.
    const auto close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close_paren + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Fields 3.. follow the name; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) {
            utime = std::stol(field);
        } else if (number == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

}  // namespace hashgen::test_support
