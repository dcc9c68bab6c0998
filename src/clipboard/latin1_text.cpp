/*
 * Converts between Latin-1 bytes and UTF-8 text. Each Latin-1 byte maps to the code point of the
 * same value, and the reverse direction accepts only ASCII and the two-byte UTF-8 forms of
 * U+0080..U+00FF.
 */
#include "clipboard/latin1_text.hpp"

namespace hashgen {

std::string latin1_to_utf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char byte : latin1) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            utf8 += byte;
        } else {
            // A byte of 0x80 or more becomes two bytes. For 0xE9, 0xC0|(0xE9>>6) gives 0xC3 and
            // 0x80|0x29 gives 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::optional<std::string> utf8_to_latin1(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += utf8[i];
            continue;
        }
        // U+0080..U+00FF is C2 80 .. C3 BF; anything else is out of range or broken.
        if ((c != 0xC2 && c != 0xC3) || i + 1 == utf8.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Rebuilds the byte from the lead byte's low two bits and the continuation's low six bits:
        // C3 A9 gives (3<<6)|0x29 = 0xE9.
        latin1 += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
        ++i;
    }
    return latin1;
}

}  // namespace hashgen
