#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace hashgen::test {

// A program started with its standard output on a pipe and the C locale, so
// that system error texts are the untranslated ones.
class ChildProcess {
  public:
    // extra_environment entries ("NAME=value") replace inherited ones.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its line feed; nullopt at the end.
    std::optional<std::string> read_line();
    // Reads the rest of the output, waits for the end; returns the exit code
    // (128 + signal when killed).
    int wait();
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::vector<std::string> lines_;
};

// Runs the program to its end and returns every line of its output.
struct ChildResult {
    int exit_code = -1;
    std::vector<std::string> lines;
};
ChildResult run_child(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extra_environment = {});

// The leak checker needs a thread of its own and cannot run under ptrace:
// children under strace or without threads run with it off.
std::string without_leak_check();

// The test helper program next to the tests.
std::string probe_path();

}  // namespace hashgen::test
