#pragma once

// The atlas's faces as the shaper sees them: a chain of HarfBuzz faces made
// from the same font bytes (the built-in fonts first, then the system's,
// found per character), and the face id the painter draws each one by.
// Labels and text boxes share one: a face is opened once for both.

#include <memory>
#include <unordered_map>
#include <vector>

#include "fonts/font_faces.hpp"
#include "shaping/shaped_paragraph.hpp"
#include "shaping/shaping_face.hpp"
#include "widgets/glyph_painter.hpp"

namespace hashgen {

class AtlasFaces {
  public:
    // Faces from `faces` (which outlives this) at the atlas's font size in
    // pixels. Nothing is read or made before the first call to chain().
    AtlasFaces(FontFaces& faces, float pixel_height);
    ~AtlasFaces();
    AtlasFaces(const AtlasFaces&) = delete;
    AtlasFaces& operator=(const AtlasFaces&) = delete;

    FaceChain& chain();

    // The glyphs of a shaped line as the painter takes them, left to right,
    // added to `glyphs`.
    void place(const ShapedLine& line, std::vector<PlacedGlyph>& glyphs) const;

  private:
    std::unique_ptr<ShapingFace> face_of(FaceId id);

    FontFaces& faces_;
    float pixel_height_;
    std::unique_ptr<FaceChain> chain_;
    std::unordered_map<const ShapingFace*, FaceId> ids_;
};

}  // namespace hashgen
