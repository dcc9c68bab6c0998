#pragma once

// What a text box keeps from one frame to the next, by its Dear ImGui id:
// its model (caret, selection, undo, line starts), its layout, its scroll
// and what the mouse is doing in it. It belongs to the Dear ImGui context,
// like the toolkit's own widget state: made on first use, freed with the
// context, and dropped as a frame starts when the box was used in neither of
// the two frames before it (its screen was left).

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "widgets/text_box/paragraph_direction.hpp"
#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"

namespace hashgen {

// How a drag selects: from a click by characters, from a double-click by
// words, from a triple-click by lines.
enum class DragUnit { None, Character, Word, Line };

// The characters before a byte offset `at` of a text at `version`: a
// place to count on from, so a caret far into a long text is not counted
// from the start at every frame.
struct CharCount {
    std::uint64_t version = 0;  // 0: nothing counted yet
    std::size_t at = 0;
    std::size_t chars = 0;
};

struct BoxMemory {
    std::unique_ptr<TextModel> model;
    TextLayout layout;
    // What the layout was made for; any change lays it out anew.
    const ImFont* font = nullptr;
    float font_size = 0.0f;
    int glyph_count = 0;    // the atlas took in characters:
    int glyph_surface = 0;  // their advances may have changed
    float box_width = 0.0f;
    bool multiline = false;
    // Whether the text is taller than the box (lines wrap beside a
    // scrollbar then), and the model version that was decided at.
    bool scrollbar = false;
    std::uint64_t scrollbar_version = 0;
    // Which way the paragraphs in sight run, while the text stays as it is.
    ParagraphDirections directions;

    float scroll_x = 0.0f;  // one-line boxes; a multi-line box's child window scrolls down
    // The caret's blink, as the toolkit's: seconds since it last moved.
    float caret_time = 0.0f;
    // Keep the caret in sight at the next draw.
    bool follow_caret = false;
    // The model version last drawn: a text written from outside brings
    // the caret (kept where it can be) back in sight.
    std::uint64_t drawn_version = 0;
    // Up and Down keep the column they started from.
    std::optional<float> goal_x;

    DragUnit drag = DragUnit::None;
    std::size_t drag_from = 0;  // what the drag started on: [from, to)
    std::size_t drag_to = 0;

    // The selection last offered as PRIMARY (anchor and caret at a version).
    std::uint64_t offered_version = 0;
    std::size_t offered_from = 0;
    std::size_t offered_to = 0;

    // The caret and the anchor in characters, for the record: each counted
    // from a place a little before it, kept while no edit comes before it.
    CharCount caret_count;
    CharCount anchor_count;
    // The model versions of the box's last records, oldest first (0: none):
    // a record tells the edits since the oldest. Four: a frame is laid out
    // up to three times, and only its last layout's record is kept.
    std::array<std::uint64_t, 4> recorded_versions{};

    int used_frame = -1;
};

// The memory of box `id` in the current context, marked used in this frame.
BoxMemory& box_memory(ImGuiID id);

// The box that last offered its selection as PRIMARY in this context
// (0: none): only it gives PRIMARY up when its selection empties.
ImGuiID& primary_owner();

}  // namespace hashgen
