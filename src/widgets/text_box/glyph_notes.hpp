#pragma once

// Notes the characters a text box drawn by the toolkit's editor shows, so
// that their glyphs are in the atlas by the next frame. Only what is in sight
// is looked at (the lines in view, and along each line about the box's
// width), so a long text costs little and never asks for more glyphs than a
// box can show at once.

#include <string_view>

namespace hashgen {

class MissingGlyphs;

// Call right after the box `label` was drawn for `field`, in the same window.
void note_text_box_glyphs(const char* label, std::string_view field, bool multiline,
                          MissingGlyphs& missing);

}  // namespace hashgen
