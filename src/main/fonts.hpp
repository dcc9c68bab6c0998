#pragma once

// The program's fonts: DejaVu Sans for text and most symbols, with the one
// symbol it lacks (U+23F1 stopwatch) merged in from Noto Sans Symbols2.

#include <array>
#include <memory>

struct ImFont;
struct ImFontAtlas;

namespace hashgen {

struct AppFonts {
    ImFont* body = nullptr;     // becomes the default font
    ImFont* heading = nullptr;  // larger, for headings
};

inline constexpr float kBodyFontSize = 14.0f;     // points
inline constexpr float kHeadingFontSize = 20.0f;  // points

// Every symbol outside Latin-1 that the texts use, and the replacement
// character shown for anything else.
inline constexpr std::array<char32_t, 6> kSymbolCodePoints = {
    U'\u2713', U'\u2717', U'\u26A0', U'\u2022', U'\u23F1', U'\uFFFD',
};

// Adds both fonts at the given display scale; the atlas still has to be built
// (the renderer backend does that on its first frame).
AppFonts load_app_fonts(ImFontAtlas& atlas, float scale);

struct FontAtlasDeleter {
    void operator()(ImFontAtlas* atlas) const;
};

// An atlas of its own with both fonts added and rasterised, ready for the
// renderer to upload. Needs no Dear ImGui context, so it can be built on
// another thread while the window starts.
struct BuiltFonts {
    std::unique_ptr<ImFontAtlas, FontAtlasDeleter> atlas;
    AppFonts app_fonts;
};
BuiltFonts build_app_fonts(float scale);

}  // namespace hashgen
