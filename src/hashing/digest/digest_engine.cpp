/*
 * Text helpers shared by the digest engines, and the abort path an engine takes when its library
 * fails after accepting an algorithm.
 */
#include "hashing/digest/digest_engine.hpp"

#include <cstdio>
#include <cstdlib>

namespace hashgen {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

}  // namespace

std::string hex_text(std::span<const unsigned char> digest) {
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        // The high nibble comes first: byte 0xa5 gives "a5".
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0f]);
    }
    return text;
}

std::string crc32_text(std::uint32_t value) {
    std::string text(8, '0');
    for (std::size_t i = 0; i < 8; ++i) {
        // Fills from the right, four bits at a time, so 0x1f gives "0000001f".
        text[7 - i] = kHexDigits[(value >> (4 * i)) & 0x0f];
    }
    return text;
}

void digest_engine_broken(const char* what) {
    std::fprintf(stderr, "DigestState: %s\n", what);
    std::abort();
}

}  // namespace hashgen
