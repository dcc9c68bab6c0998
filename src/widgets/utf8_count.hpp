#pragma once

// Characters (code points) in UTF-8 text, counted as every byte that is not
// a continuation byte (10xxxxxx), the count a screen reader's offsets use.
// Eight bytes at a time: a 50 MB text is counted in a few milliseconds,
// where a byte at a time takes tens.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hashgen {

inline std::size_t utf8_characters(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFu;
    constexpr std::uint64_t kLowLanes = 0x0001000100010001u;
    const char* at = text.data();
    std::size_t left = text.size();
    std::size_t continuations = 0;
    while (left >= 8) {
        // Per-byte tallies of continuation bytes, at most 255 words per
        // round so that no tally overflows into its neighbour.
        std::uint64_t tallies = 0;
        const std::size_t words = left / 8 < 255 ? left / 8 : 255;
        for (std::size_t word = 0; word < words; ++word) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, at, 8);
            // Bit 7 set and bit 6 clear: (bytes << 1) brings each byte's
            // bit 6 to its bit 7.
            tallies += ((bytes & ~(bytes << 1)) & kHighBits) >> 7;
            at += 8;
        }
        left -= words * 8;
        // Sum of the eight tallies (up to 2040): pairs into 16-bit lanes first.
        const std::uint64_t pairs = (tallies & kEvenBytes) + ((tallies >> 8) & kEvenBytes);
        continuations += static_cast<std::size_t>((pairs * kLowLanes) >> 48);
    }
    std::size_t characters = text.size() - left - continuations;
    for (; left > 0; --left, ++at) {
        characters += (static_cast<unsigned char>(*at) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return characters;
}

}  // namespace hashgen
