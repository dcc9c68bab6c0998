#pragma once

// The faces that shaped text is drawn from, each with a number the shaper and
// the atlas share: the fonts built into the program first, then the system's
// faces as they are first asked for a character. A system face's file is read
// into memory once and kept while the program runs (the shaper and the
// rasteriser both read its bytes).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_file.hpp"
#include "fonts/system_fonts.hpp"

namespace hashgen {

using FaceId = std::uint32_t;

// The built-in faces, in the order they are asked for a glyph.
inline constexpr FaceId kDejaVuSansFace = 0;
inline constexpr FaceId kNotoSymbols2Face = 1;

class FontFaces {
  public:
    FontFaces();

    // A system face with a glyph for `c` (fontconfig's choice, among the faces
    // the rasteriser can draw); nullopt when none has one.
    std::optional<FaceId> system_face_for(char32_t c);

    // A colour face (emoji) with a glyph for `c`; nullopt when none has one.
    std::optional<FaceId> colour_face_for(char32_t c);

    std::size_t count() const { return faces_.size(); }
    // Whether the face is drawn in colour (bitmaps, not outlines).
    bool colour(FaceId face) const { return face < faces_.size() && faces_[face].colour; }
    // An id not below count() has empty bytes.
    std::span<const unsigned char> bytes(FaceId face) const;
    // The face's number in its file (a font collection holds several).
    int index_in_file(FaceId face) const;

  private:
    struct Face {
        std::unique_ptr<FontFile> file;  // null for a built-in face
        std::span<const unsigned char> bytes;
        int index = 0;
        bool colour = false;
    };

    std::optional<FaceId> open(const FontFace& found, bool colour);

    std::vector<Face> faces_;
    std::map<std::pair<std::string, int>, FaceId> system_ids_;
    SystemFonts system_fonts_;
};

}  // namespace hashgen
