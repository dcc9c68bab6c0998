#pragma once

// Takes glyphs into the font atlas when the window first needs them: from
// the fonts built into the program first, then from the fonts installed on
// the system. The atlas starts with Latin-1 and the symbols the texts use, so
// start-up rasterises no more than that. Shaped text is drawn by glyph index
// instead (glyphs_by_index()), and its glyphs come in by the same path. The
// glyphs added later, of both kinds, are bounded (kMaxAddedGlyphs): a text of
// many distinct characters cannot make the atlas grow without end.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_faces.hpp"
#include "fonts/font_file.hpp"
#include "fonts/glyphs_by_index.hpp"
#include "fonts/system_fonts.hpp"

struct ImFont;
struct ImFontAtlas;

namespace hashgen {

class MissingGlyphs;

class GlyphLoader {
  public:
    enum class Outcome {
        Unchanged,  // nothing new could be drawn: the atlas is as it was
        Added,      // glyphs were added and the atlas rebuilt
        Emptied,    // the bound was reached: the glyphs added before were dropped and
                    // the atlas rebuilt with only these characters
    };

    // Adds glyphs to `font`, one of the atlas's fonts. The atlas must outlive
    // the loader, and must not be rebuilt after it is gone.
    GlyphLoader(ImFontAtlas& atlas, ImFont& font);
    ~GlyphLoader();
    GlyphLoader(const GlyphLoader&) = delete;
    GlyphLoader& operator=(const GlyphLoader&) = delete;

    // Adds what the fonts have of these characters and rebuilds the atlas;
    // the renderer must then upload its texture again. Not while a frame is
    // being laid out (the atlas is locked then).
    Outcome add(std::span<const char32_t> characters);

    // Between frames: adds the characters `missing` noted during the frame,
    // and the glyphs drawn by index that the atlas lacked. When the atlas was
    // emptied, `missing` forgets what it reported, so the next frame notes
    // again whatever is still in sight.
    Outcome take_in(MissingGlyphs& missing);

    std::size_t added() const { return added_; }

    // The faces shaped text is drawn from, and the glyphs drawn by index.
    FontFaces& faces() { return faces_; }
    GlyphsByIndex& glyphs_by_index() { return by_index_; }

    static constexpr std::size_t kMaxAddedGlyphs = 2048;

  private:
    struct Source;

    // The font to draw `c` from; null when none can (the empty box stands for it).
    Source* source_for(char32_t c);
    // Null when the face's file cannot be read or the rasteriser cannot read it.
    Source* open_system_face(const FontFace& face);
    void forget_added();
    // Notes the characters for the next build; `outcome` is what was done before.
    Outcome gather(std::span<const char32_t> characters, Outcome outcome);
    // Builds the atlas with what was gathered and staged.
    void build();

    ImFontAtlas& atlas_;
    ImFont& font_;
    int base_configs_;  // the fonts the atlas was made with come first in its config list
    std::vector<std::unique_ptr<Source>> sources_;
    std::map<std::pair<std::string, int>, Source*> system_sources_;
    SystemFonts system_fonts_;
    FontFaces faces_;
    GlyphsByIndex by_index_;
    std::size_t added_ = 0;
};

}  // namespace hashgen
