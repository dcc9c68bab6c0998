#pragma once

#include <cstddef>
#include <span>

namespace hashgen {

// Bytes placed in the program by an assembler .incbin, between two symbols.
inline std::span<const unsigned char> embedded_bytes(const unsigned char* begin,
                                                     const unsigned char* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace hashgen
