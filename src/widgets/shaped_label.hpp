#pragma once

// Labels whose text comes from outside the program (a file's name, a system
// error text) may be in any script: those that need it are shaped and put in
// visual order before they are drawn by glyph. The program's own texts
// (Latin and a few symbols) pass a quick check and are drawn as before.

#include <string_view>
#include <vector>

#include "widgets/glyph_painter.hpp"

namespace hashgen {

struct ShapedLabel {
    std::vector<std::vector<PlacedGlyph>> lines;  // one per line of the text
    float width = 0.0f;                           // of the widest line, pixels
};

class LabelShaper {
  public:
    virtual ~LabelShaper() = default;
    // The text's lines shaped and reordered for display. The result stays valid
    // until the next call.
    virtual const ShapedLabel& shape(std::string_view text) = 0;
};

// Whether drawing `text` one character at a time, in logical order, could be
// wrong: it holds a mark, a format character, a character that runs right
// to left, or an emoji. The program's texts (Latin, its symbols), and
// Cyrillic, Greek or CJK without marks, need nothing.
bool needs_shaping(std::string_view text);

}  // namespace hashgen
