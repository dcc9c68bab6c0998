#include "fonts/frame_glyphs.hpp"

#include "widgets/missing_glyphs.hpp"

namespace hashgen {

namespace {

int weight(GlyphLoader::Outcome outcome) {
    switch (outcome) {
        case GlyphLoader::Outcome::Unchanged:
            return 0;
        case GlyphLoader::Outcome::Added:
            return 1;
        case GlyphLoader::Outcome::Emptied:
            return 2;
    }
    return 0;
}

}  // namespace

FrameGlyphs lay_out_with_glyphs(GlyphLoader& loader, MissingGlyphs& missing,
                                const std::function<void()>& lay_out,
                                const std::function<void()>& atlas_changed) {
    FrameGlyphs frame;
    for (;;) {
        lay_out();
        ++frame.layouts;
        // Taking glyphs in after the last layout would leave it drawn with
        // an atlas it was not made with: what is still noted waits.
        if (frame.layouts == kMaxLayoutsPerFrame) {
            return frame;
        }
        const GlyphLoader::Outcome outcome = loader.take_in(missing);
        if (outcome == GlyphLoader::Outcome::Unchanged) {
            return frame;
        }
        if (weight(outcome) > weight(frame.outcome)) {
            frame.outcome = outcome;
        }
        atlas_changed();
    }
}

}  // namespace hashgen
