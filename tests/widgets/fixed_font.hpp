#pragma once

// A font for layout tests whose characters are all 5 pixels wide but
// U+0301 (no width): a box 50 pixels wide holds 10 characters a line.

#include <imgui.h>

#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {

class FixedFont {
  public:
    FixedFont() {
        font_.ContainerAtlas = &atlas_;
        font_.FontSize = 16.0f;
        font_.IndexAdvanceX.resize(0x3100);
        for (int c = 0; c < font_.IndexAdvanceX.Size; ++c) {
            font_.IndexAdvanceX[c] = c == 0x301 ? 0.0f : 5.0f;
        }
        font_.FallbackAdvanceX = 5.0f;
    }
    TextMetrics metrics() const { return TextMetrics(font_, font_.FontSize); }

  private:
    ImFontAtlas atlas_;
    ImFont font_;
};

}  // namespace hashgen
