#include "widgets/shaped_label.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <unicode/uchar.h>

#include <cstdint>

namespace hashgen {

namespace {

// What one glyph per character, left to right, draws wrong: a mark that sits
// on or joins the letter before it (the vowel signs and viramas of Indic and
// Thai script), a format character (joiners, bidi marks), a letter written
// right to left (Arabic is also joined), the controls that embed, override
// or isolate a direction, and an emoji (drawn in colour, from a colour font).
bool needs_shaper(unsigned int c) {
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION)) {
        return true;
    }
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_FORMAT_CHAR:
            return true;
        default:
            break;
    }
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_POP_DIRECTIONAL_ISOLATE:
            return true;
        default:
            return false;
    }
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
        // Below the combining marks nothing joins or runs right to left.
        if (c >= 0x0300 && needs_shaper(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace hashgen
