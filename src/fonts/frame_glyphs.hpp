#pragma once

// A frame shown with every glyph it draws. Characters come into sight while a
// frame is laid out, when the font atlas is locked: they are noted then,
// taken in after the layout, and the frame is laid out again with them, so
// no frame with empty boxes where they belong reaches the screen. The
// program's loop and the headless test frames both go through here.

#include <functional>

#include "fonts/glyph_loader.hpp"

namespace hashgen {

class MissingGlyphs;

// Layouts of one frame at most: the first, one after its new characters were
// taken in, and one more when that emptied the atlas at its bound and the
// characters in sight had to be taken in again.
inline constexpr int kMaxLayoutsPerFrame = 3;

struct FrameGlyphs {
    int layouts = 0;
    // The most the frame's taking in did: Emptied over Added over Unchanged.
    GlyphLoader::Outcome outcome = GlyphLoader::Outcome::Unchanged;
};

// Runs lay_out (from the toolkit's new frame to the end of its layout) until
// the frame draws only glyphs the atlas has, or kMaxLayoutsPerFrame times.
// After every take-in that changed the atlas, atlas_changed runs (the
// renderer uploads the atlas again) before the next layout. The last layout
// was always made with the atlas as it now is, so it is the one to draw;
// characters still noted then are taken in after the next frame's layout.
FrameGlyphs lay_out_with_glyphs(GlyphLoader& loader, MissingGlyphs& missing,
                                const std::function<void()>& lay_out,
                                const std::function<void()>& atlas_changed);

}  // namespace hashgen
