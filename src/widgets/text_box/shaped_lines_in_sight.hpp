#pragma once

// The lines of a box that need shaping (marks, joined or right-to-left
// letters, emoji, or a right-to-left paragraph): shaped through the box's
// LineShaper, drawn by glyph through its GlyphPainter, and hit-tested by
// their clusters. Other lines never reach the shaper.

#include <imgui.h>

#include <cstddef>
#include <vector>

#include "widgets/text_box/box_memory.hpp"
#include "widgets/text_box/line_shaper.hpp"
#include "widgets/text_box/text_box_view.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/widget_record.hpp"

namespace hashgen {

// A shaped line may hold many bytes that take no room (10,000 marks on one
// letter, a megabyte of direction overrides): no more of it than this is
// shaped, from its first character in sight, as no more is drawn of a line
// drawn one character at a time.
constexpr std::size_t kMaxShapedLineBytes = kMaxDrawnLineBytes;

// A line in sight as shaped: the piece of the text that was shaped and
// where its left edge is. `shaped` null: the line is drawn one character
// at a time (it needs no shaping, or no shaper was given).
struct ShapedPlace {
    const ShapedBoxLine* shaped = nullptr;  // valid until the shaper's next call
    std::size_t begin = 0;                  // the piece's bytes in the text
    std::size_t end = 0;
    float x = 0.0f;  // pixels from the view's origin
    bool contains(std::size_t at) const { return shaped != nullptr && at >= begin && at <= end; }
};

// Shapes visual line `line` when it needs it: when its piece in sight holds
// a character one glyph per character would draw wrong, or its paragraph
// runs right to left (a right-to-left line ends at the box's right edge).
// A left-to-right line of Latin costs a scan of its bytes in sight.
ShapedPlace shape_in_sight(BoxMemory& memory, const TextMetrics& metrics, const View& view,
                           std::size_t line);

// The caret stop nearest `x` (pixels from the view's origin) on a shaped
// line: the nearest cluster boundary, and before the last cluster past the
// end of a wrapped line, as for a line drawn one character at a time.
std::size_t hit_shaped(BoxMemory& memory, const View& view, std::size_t line,
                       const ShapedPlace& place, float x);

// A shaped line: its selection as the pieces the selected clusters make on
// the screen, its glyphs through the painter; appended to `recorded` (when
// not null) with each character's extent.
void draw_shaped_line(const TextModel& model, const View& view, const LineInSight& line,
                      const ShapedPlace& place, const LineColours& colours, ImDrawList& draw,
                      std::vector<WidgetLine>* recorded);

}  // namespace hashgen
