#pragma once

// What a text box keeps from one frame to the next, by its Dear ImGui id:
// the wrapped layout of a multi-line box, so a frame costs only the lines in
// sight, and the cursor a box hands to the toolkit's editor when the editor
// takes over. It belongs to the Dear ImGui context, like the toolkit's own
// widget state: made on first use, freed with the context, and dropped as a
// frame starts when the box was used in neither of the two frames before it
// (its screen was left). A layout holds no copy of its text: a fingerprint
// tells a changed text, and the layout itself is the offsets where the
// visual lines start, 8 bytes for each.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>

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
    // Whether the text is taller than the box, once known.
    std::optional<bool> scrollbar;
    std::size_t longest_line = 0;  // bytes between line feeds
};

struct BoxMemory {
    WrapLayout layout;  // multi-line boxes only
    // The box was handed to the editor: the cursor it is to take, in
    // characters, once the editor has drawn it.
    std::optional<int> pending_cursor;
    int used_frame = -1;
};

// The memory of box `id` in the current context, marked used in this frame.
BoxMemory& box_memory(ImGuiID id);

}  // namespace hashgen
