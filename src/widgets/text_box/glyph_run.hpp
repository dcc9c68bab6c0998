#pragma once

// What a visual line draws: runs of glyphs, each glyph with its place. A
// run is a stretch of text shaped as one piece; today each character is
// one glyph at the advance the font gives it, left to right, so a line in
// sight is one run. Shaping and right-to-left text replace how a run is
// made (shape_run), not what draws it, hit-tests it or puts a caret in it.

#include <cstddef>
#include <string_view>
#include <vector>

#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {

struct RunGlyph {
    char32_t character = 0;
    std::size_t offset = 0;  // of its first byte in the text
    std::size_t length = 0;  // bytes
    float x = 0.0f;          // pixels from the line's left edge
    float advance = 0.0f;
};

struct GlyphRun {
    std::size_t begin = 0;  // bytes of the text it covers
    std::size_t end = 0;
    std::vector<RunGlyph> glyphs;
};

// Shapes [begin, end) of `text`, whose first character sits `x` pixels from
// its line's left edge, as far as `right` pixels (the first glyph reaching
// past it included: the box's edge cuts it). Line feeds and carriage
// returns are not drawn.
GlyphRun shape_run(const TextMetrics& metrics, std::string_view text, std::size_t begin,
                   std::size_t end, float x, float right);

// The offset of the glyph edge in `run` nearest `x` (pixels from the line's
// left edge): a glyph's start when `x` is in its left half, its end in its
// right half; the run's ends beyond them.
std::size_t offset_at(const GlyphRun& run, float x);

}  // namespace hashgen
