#pragma once

// The fonts installed on the system, asked through fontconfig for a font that
// has a given character. Fontconfig is loaded on the first question, not
// before: start-up does not pay for it (with the system's font caches in
// place, loading takes a few milliseconds).

#include <filesystem>
#include <optional>
#include <vector>

struct _FcConfig;
struct _FcCharSet;

namespace hashgen {

struct FontFace {
    std::filesystem::path file;
    // The face in a font collection. A named instance of a variable font is
    // its face's default instance: the rasteriser draws no other.
    int index = 0;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

class SystemFonts {
  public:
    SystemFonts() = default;
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // An outline font (TrueType or CFF, not a colour bitmap font) with a glyph
    // for `c`, preferring faces found before; nullopt when none has one.
    std::optional<FontFace> find(char32_t c);

    // A colour font (colour bitmaps, as emoji come) with a glyph for `c`;
    // nullopt when none has one.
    std::optional<FontFace> find_colour(char32_t c);

    // The face cannot be drawn (its file is gone or unreadable): it is never
    // offered again, and its characters go to the next font that has them.
    void refuse(const FontFace& face);

  private:
    struct Known {
        FontFace face;
        _FcCharSet* characters;  // owned
    };

    bool load();

    _FcConfig* config_ = nullptr;  // owned
    // Every character some drawable font has: a character outside it is
    // turned away without a search.
    _FcCharSet* drawable_ = nullptr;  // owned
    bool load_failed_ = false;
    std::vector<Known> known_;
    std::vector<FontFace> refused_;
};

}  // namespace hashgen
