/*
 * Starts a program with posix_spawnp, with its standard output on a close-on-exec pipe and an
 * environment copied from this process. That environment drops every LC_ and LANG entry, adds
 * LC_ALL=C and appends the caller's extra entries. read_line pulls the output byte by byte through
 * a stdio stream and records each line in lines_. wait drains what is left before reaping, so a
 * child blocked on a full pipe cannot stall waitpid. The destructor reaps a child not yet waited
 * for and then closes the stream.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace hashgen::test {

namespace {

// True when entry names a variable that some extra entry sets: the compared length runs through
// the '=', so "PATH=/bin" in extra matches the entry "PATH=/usr/bin" but not "PATHS=x".
bool replaced_by(const char* entry, const std::vector<std::string>& extra) {
    for (const auto& replacement : extra) {
        const auto name_length = replacement.find('=') + 1;
        if (std::strncmp(entry, replacement.c_str(), name_length) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> c_locale_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LC_", 3) != 0 && std::strncmp(*entry, "LANG", 4) != 0 &&
            !replaced_by(*entry, extra)) {
            entries.emplace_back(*entry);
        }
    }
    // Added after the filtered inherited entries, which hold no LC_ or LANG entry, so it is the
    // only locale setting unless extra supplies one.
    entries.emplace_back("LC_ALL=C");
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers point into texts, so texts must outlive the array and must not grow meanwhile; the
// trailing nullptr ends the list, as spawn and exec calls need.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extra_environment) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = c_locale_environment(extra_environment);
    // Both pointer arrays are temporaries that live to the end of this full expression, which
    // covers the whole posix_spawnp call.
    const int error =
        ::posix_spawnp(&pid_, arguments.front().c_str(), &actions, nullptr,
                       pointers_to(arguments).data(), pointers_to(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    // The parent's copy of the write end is closed just above, so once the child exits, no writer
    // is left and fgetc sees EOF instead of blocking.
    if (error != 0) {
        ::close(pipe_ends[0]);
        throw std::runtime_error("cannot start " + argv.front());
    }
    output_ = ::fdopen(pipe_ends[0], "r");
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        (void)wait();
    }
    if (output_ != nullptr) {
        std::fclose(output_);
    }
}

std::optional<std::string> ChildProcess::read_line() {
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

int ChildProcess::wait() {
    while (read_line()) {
    }
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) {
        return -1;
    }
    pid_ = -1;
    // A normal exit gives its status; a child killed by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extra_environment) {
    ChildProcess child(argv, extra_environment);
    ChildResult result;
    result.exit_code = child.wait();
    result.lines = child.lines();
    return result;
}

std::string without_leak_check() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (inherited != nullptr ? inherited : "") +
           ":detect_leaks=0";
}

std::string probe_path() {
    return HASHGEN_ENGINE_PROBE;
}

}  // namespace hashgen::test
