#pragma once

// The program's fonts: DejaVu Sans for text and most symbols, with the one
// symbol it lacks (U+23F1 stopwatch) merged in from Noto Sans Symbols2. The
// atlas starts with Latin-1 and the symbols the texts use; GlyphLoader adds
// the rest of what the window draws when it is first needed.

#include <array>
#include <memory>
#include <span>

struct ImFont;
struct ImFontAtlas;

namespace hashgen {

struct AppFonts {
    ImFont* body = nullptr;     // becomes the default font
    ImFont* heading = nullptr;  // larger, for headings
};

inline constexpr float kBodyFontSize = 14.0f;     // points
inline constexpr float kHeadingFontSize = 20.0f;  // points

// Drawn for a character no font has: an empty box. The replacement character
// stands for invalid bytes only.
inline constexpr char32_t kNoGlyphMark = U'\u25AF';

// Every symbol outside Latin-1 that the texts use, the replacement character
// and the empty box: all in the atlas from the start.
inline constexpr std::array<char32_t, 7> kSymbolCodePoints = {
    U'\u2713', U'\u2717', U'\u26A0', U'\u2022', U'\u23F1', U'\uFFFD', kNoGlyphMark,
};

// The font files built into the program, in the order they are asked for a
// glyph: DejaVu Sans, Noto Sans Symbols2.
std::array<std::span<const unsigned char>, 2> embedded_font_files();

// Frees an atlas made with IM_NEW. Its fonts borrow their bytes: the atlas
// frees none of them.
struct FontAtlasDeleter {
    void operator()(ImFontAtlas* atlas) const;
};
using FontAtlasPtr = std::unique_ptr<ImFontAtlas, FontAtlasDeleter>;

// An atlas of its own with both fonts added at the display scale and
// rasterised, ready for the renderer to upload. Needs no Dear ImGui context,
// so it can be built on another thread while the window starts.
struct BuiltFonts {
    FontAtlasPtr atlas;
    AppFonts app_fonts;
};
BuiltFonts build_app_fonts(float scale);

}  // namespace hashgen
