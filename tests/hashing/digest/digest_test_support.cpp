/*
 * Test helpers for the digest tests: converting between hex text and bytes, reading and splitting
 * vector files, running reference tools through /bin/sh, and making reproducible bytes. The
 * functions keep no shared state. run_shell_command passes any input through a temporary file, and
 * that file is removed on every path once it has been created. have_program is built on
 * run_shell_command.
 */
#include "digest_test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace hashgen::test_support {

namespace {

// Gives -1 for any non-hex character, and the caller treats that as malformed. Both cases are
// accepted: 'B' and 'b' both give 11.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Single quotes for /bin/sh.
std::string shell_quote(std::string_view text) {
    // Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped
    // quote, reopen), so it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

std::optional<std::vector<std::byte>> parse_hex(std::string_view hex) {
    // Odd lengths are rejected before the loop, so hex[i + 1] is always in range. An empty text
    // gives an empty vector, not nullopt.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::byte> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_value(hex[i]);
        const int low = hex_value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The high digit is worth 16, so "3f" gives 3 * 16 + 15 = 63.
        bytes.push_back(static_cast<std::byte>(high * 16 + low));
    }
    return bytes;
}

std::string to_hex(std::span<const std::byte> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        // Always two digits per byte, so 0x0a becomes "0a" and leading zeros are kept.
        text += kDigits[value >> 4];
        text += kDigits[value & 15U];
    }
    return text;
}

std::span<const std::byte> as_bytes(std::string_view text) {
    // Views the string's own bytes without copying, so the span is valid only while the text's
    // storage lives.
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    // Binary mode and rdbuf keep every byte, including NULs and '\r'. An empty but readable file
    // gives an empty string, not nullopt.
    out << in.rdbuf();
    return std::move(out).str();
}

// Splits on '\n': "a\r\nb\n" gives {"a", "b"}. A final newline adds no empty line, but "a\n\nb"
// keeps its empty middle line. An empty text gives no lines.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string vector_path(std::string_view relative) {
    // Joins the compile-time HASHGEN_VECTORS_DIR and the relative path with a single slash.
    return std::string(HASHGEN_VECTORS_DIR) + "/" + std::string(relative);
}

std::optional<std::string> run_shell_command(const std::string& command,
                                             std::optional<std::string_view> input) {
    std::string full = command;
    std::string input_path;
    if (input) {
        // Uses TMPDIR only when it is set and non-empty; otherwise /tmp. mkstemp rewrites the
        // XXXXXX in the pattern in place, so pattern then holds the real file name.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/hashgen-digest-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            return std::nullopt;
        input_path = pattern;
        std::size_t written = 0;
        // Loops because write may store fewer bytes than asked. A zero or failed write stops the
        // loop, and the size check below then removes the file and gives nullopt.
        while (written < input->size()) {
            const ssize_t n = ::write(fd, input->data() + written, input->size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (written != input->size()) {
            std::remove(input_path.c_str());
            return std::nullopt;
        }
        // The parentheses make the redirect apply to the whole command, even when it contains
        // pipes or semicolons.
        full = "(" + command + ") < " + shell_quote(input_path);
    }

    std::optional<std::string> output;
    if (FILE* pipe = popen(full.c_str(), "r"); pipe != nullptr) {
        std::string text;
        char chunk[65536];
        std::size_t n = 0;
        // Reads to EOF before pclose, so a tool with a lot of output never blocks on a full pipe.
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            text.append(chunk, n);
        const int status = pclose(pipe);
        // Output is kept only on a normal exit with status 0. A tool that prints and then fails
        // still gives nullopt.
        if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            output = std::move(text);
    }
    // Removed only after pclose, when the command has finished reading its input.
    if (!input_path.empty())
        std::remove(input_path.c_str());
    return output;
}

bool have_program(const std::string& name) {
    // command -v exits 0 only when the name resolves, and its printed path is discarded.
    return run_shell_command("command -v " + shell_quote(name) + " >/dev/null 2>&1").has_value();
}

std::vector<std::byte> pseudo_random_bytes(std::size_t count, std::uint64_t seed) {
    std::vector<std::byte> bytes(count);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        // A fixed increment is added each step and the result is mixed, but only the low byte of
        // each 64-bit value is kept. The same seed always gives the same bytes.
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        bytes[i] = static_cast<std::byte>(z & 0xff);
    }
    return bytes;
}

}  // namespace hashgen::test_support
