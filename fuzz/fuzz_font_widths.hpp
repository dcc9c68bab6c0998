#pragma once

// The text targets' font: no glyphs, advances from the input.

#include <imgui.h>

#include <cstdint>

namespace hashgen::fuzz {

// Advances repeat the first 15 of the 16 given widths (in eighths of a
// pixel) over the code points, U+3000 included; characters past them take
// the 16th as the fallback width.
inline void set_widths(ImFont& font, const std::uint8_t* widths) {
    font.FontSize = 16.0f;
    font.IndexAdvanceX.resize(0x3100);
    for (int c = 0; c < font.IndexAdvanceX.Size; ++c) {
        font.IndexAdvanceX[c] = static_cast<float>(widths[c % 15]) / 8.0f;
    }
    font.FallbackAdvanceX = static_cast<float>(widths[15]) / 8.0f;
}

}  // namespace hashgen::fuzz
