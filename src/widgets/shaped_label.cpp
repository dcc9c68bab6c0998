#include "widgets/shaped_label.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

namespace hashgen {

namespace {

// Characters drawn right one at a time whatever comes around them: below the
// combining marks (U+0300), punctuation without the format controls, the
// symbol blocks without the marks that combine with symbols, and the
// replacement character.
bool stands_alone(unsigned int c) {
    return c < 0x0300 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x2070 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x2BFF) || c == 0xFFFD;
}

}  // namespace

bool needs_shaping(std::string_view text) {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at < end) {
        if (static_cast<std::uint8_t>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        at += length > 0 ? length : 1;
        if (!stands_alone(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace hashgen
