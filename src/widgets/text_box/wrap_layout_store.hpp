#pragma once

// Wrapped layouts of the multi-line boxes, kept from frame to frame so a
// frame costs only the lines in sight. They belong to the Dear ImGui context,
// like the toolkit's own widget state: created on first use, dropped when a
// box has not been drawn for a frame, freed with the context. A layout holds
// no copy of its text, only a fingerprint to notice a change.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {

struct WrapLayout {
    // What the layout was made from; any change makes it anew.
    std::size_t text_size = 0;
    std::uint64_t text_fingerprint = 0;
    const ImFont* font = nullptr;
    float font_size = 0.0f;
    // The font's glyphs: their number, and the atlas surface they cover
    // (both change when the atlas gains or drops characters).
    int glyph_count = 0;
    int glyph_surface = 0;
    ImVec2 frame_size;

    // Laid out a piece per frame: a long text is in sight at once and the
    // frames stay short.
    WrapProgress progress;
    float wrap_width = 0.0f;
    bool scrollbar = false;
    std::size_t longest_line = 0;  // bytes between line feeds

    // A click handed the box to the editor: its cursor, in characters.
    std::optional<int> pending_cursor;
    int drawn_frame = -1;
};

// The layout of box `id` in the current context.
WrapLayout& wrap_layout_of(ImGuiID id);

}  // namespace hashgen
