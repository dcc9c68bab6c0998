#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// One library's running digest of one algorithm.
class DigestEngine {
  public:
    DigestEngine() = default;
    virtual ~DigestEngine() = default;
    DigestEngine(const DigestEngine&) = delete;
    DigestEngine& operator=(const DigestEngine&) = delete;

    // Any length, zero included; keeps no copy of the bytes.
    virtual void feed(std::span<const std::byte> bytes) = 0;
    // The digest text; called once, after the last feed.
    virtual std::string finish() = 0;
};

// A fresh engine at the digest of zero bytes, or the library's own words for
// why it will not compute the algorithm.
using EngineOpening = std::variant<std::unique_ptr<DigestEngine>, std::string>;

// One library that may compute an algorithm. Every candidate of an algorithm
// gives the same digests; they differ only in speed, and only on some CPUs.
struct DigestCandidate {
    std::string_view library;
    EngineOpening (*open)(HashAlgorithm algorithm);
};

// Lowercase hex of the digest bytes, in the order the standard outputs them.
std::string hex_text(std::span<const unsigned char> digest);

// A CRC-32 value as exactly eight lowercase hex digits.
std::string crc32_text(std::uint32_t value);

// A library broke its own contract after accepting the algorithm (an update
// or final step failed): no digest can be trusted any more.
[[noreturn]] void digest_engine_broken(const char* what);

}  // namespace hashgen
