#pragma once

// Small helpers shared by the digest tests: hex decoding, reading vector
// files, running reference tools.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HASHGEN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HASHGEN_SANITIZED 1
#endif
#endif

namespace hashgen::test_support {

// Built with a sanitizer: heavy loops are shortened.
#ifdef HASHGEN_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// Bytes of an even-length hex text; nullopt on a malformed text.
std::optional<std::vector<std::byte>> parse_hex(std::string_view hex);

// Lowercase hex of the bytes (independent of the engine's own formatter).
std::string to_hex(std::span<const std::byte> bytes);

std::span<const std::byte> as_bytes(std::string_view text);

// The whole file; an empty optional if it cannot be read.
std::optional<std::string> read_file(const std::string& path);

// Its lines, with a trailing '\r' (CRLF files) removed from each.
std::vector<std::string> split_lines(std::string_view text);

// Path of a file below HASHGEN_VECTORS_DIR.
std::string vector_path(std::string_view relative);

// Runs `command` with /bin/sh, optionally writing `input` to a temporary file
// that is given to the command on standard input; returns its standard
// output, or nullopt if it could not be run or exited non-zero.
std::optional<std::string> run_shell_command(const std::string& command,
                                             std::optional<std::string_view> input = std::nullopt);

// Whether a program can be found on PATH.
bool have_program(const std::string& name);

// Deterministic pseudo-random bytes (splitmix64).
std::vector<std::byte> pseudo_random_bytes(std::size_t count, std::uint64_t seed);

}  // namespace hashgen::test_support
