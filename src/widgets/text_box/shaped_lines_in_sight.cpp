/*
 * Shapes the part of a visual line that is in sight, then uses that piece to turn a pointer's x
 * into a byte and to paint the line. shape_in_sight runs first; hit_shaped and draw_shaped_line
 * read its ShapedPlace, whose glyphs the header says last only until the shaper's next call. A
 * null `shaped` sends the caller back to the drawing path that draws one character at a time.
 */
#include "widgets/text_box/shaped_lines_in_sight.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "widgets/glyph_painter.hpp"
#include "widgets/shaped_label.hpp"
#include "widgets/text_box/shaped_line_spans.hpp"

namespace hashgen {

// Any early return leaves `shaped` null. That happens with no shaper, with a line starting past
// the text's end, or with a left-to-right piece that needs no shaping.
ShapedPlace shape_in_sight(BoxMemory& memory, const TextMetrics& metrics, const View& view,
                           std::size_t line) {
    ShapedPlace place;
    if (view.shaper == nullptr) {
        return place;
    }
    const TextModel& model = *memory.model;
    const TextLayout& layout = memory.layout;
    const std::string_view text = model.text();
    const std::size_t begin = layout.line_start(line);
    if (begin > text.size()) {
        return place;
    }
    const std::size_t end = layout.line_end(text, line);
    // The whole line, so that its visual order and places hold however it
    // is scrolled; of a longer one (a one-line box's), from its first
    // character in sight.
    const float left = view.clip.Min.x - view.origin.x;
    TextLayout::Place from{begin, 0};
    // The seek is done only for a line longer than the cap that is scrolled past its left edge.
    // Any other line is shaped from its start, with x at 0.
    if (left > 0.0f && end - begin > kMaxShapedLineBytes) {
        from = layout.seek(metrics, text, line, left);
    }
    std::size_t stop = std::min(end, from.offset + kMaxShapedLineBytes);
    // This steps back over UTF-8 continuation bytes (10xxxxxx) so the piece ends before a
    // character the cap would cut. For example, a three-byte character whose second byte lands on
    // the cap moves `stop` back to its lead byte.
    while (stop < end && stop > from.offset &&
           (static_cast<unsigned char>(text[stop]) & 0xC0) == 0x80) {
        --stop;  // a whole character: the shaper sees no cut one
    }
    const std::string_view piece = text.substr(from.offset, stop - from.offset);
    const bool right_to_left = memory.directions.right_to_left(model, begin);
    if (!right_to_left && !needs_shaping(piece)) {
        return place;
    }
    place.shaped = &view.shaper->shape(piece, right_to_left);
    place.begin = from.offset;
    place.end = stop;
    place.x = TextMetrics::pixels(from.x);
    // Only a wholly shaped right-to-left line is moved to the right edge. For example, with an
    // inner width of 200 and a shaped width of 150, x is 49. With a shaped width of 250, a
    // multi-line box puts x at -51, while a one-line box puts it at 0.
    if (right_to_left && from.offset == begin && stop == end) {
        // A wrapped line wider shaped than laid out loses its end (on the
        // left), not its start; a one-line box scrolls a long one instead.
        // A pixel is kept at the right for the caret at the line's start.
        const float room = view.inner_width - place.shaped->width - 1.0f;
        place.x = memory.multiline ? room : std::max(0.0f, room);
    }
    return place;
}

std::size_t hit_shaped(BoxMemory& memory, const View& view, std::size_t line,
                       const ShapedPlace& place, float x) {
    TextModel& model = *memory.model;
    const TextLayout& layout = memory.layout;
    const std::string_view text = model.text();
    // offset_at measures from the piece's left edge and returns a byte within the piece.
    std::size_t at = place.begin + view.shaper->offset_at(*place.shaped, x - place.x);
    const std::size_t start = layout.line_start(line);
    const std::size_t end = layout.line_end(text, line);
    // A line is wrapped when the next line starts exactly at its end, with no line feed between
    // them. A hit at or past the end then moves back to the last cluster's start, so the caret
    // stays on this line.
    const bool wrapped = line + 1 < layout.line_count() && end == layout.line_start(line + 1);
    if (wrapped && at >= end && end > start) {
        at = model.breaks().previous_cluster(text, end);
    }
    return std::min(at, end);
}

void draw_shaped_line(const TextModel& model, const View& view, const LineInSight& line,
                      const ShapedPlace& place, const LineColours& colours, ImDrawList& draw,
                      std::vector<WidgetLine>* recorded) {
    const ShapedBoxLine& shaped = *place.shaped;
    const float x = view.origin.x + place.x;
    if (line.selected) {
        const Selection selection = model.selection();
        const auto rect = [&](float left, float right) {
            draw.AddRectFilled(ImVec2(x + left, line.y),
                               ImVec2(x + right, line.y + view.line_height), colours.selected);
        };
        // `a` is relative to the piece, while `b` is absolute until the check below. When the
        // selection ends at or before the piece, nothing is drawn.
        const std::size_t a = std::max(selection.from(), place.begin) - place.begin;
        const std::size_t b = std::min(selection.to(), place.end);
        if (b > place.begin) {
            for (const Span& span : selected_spans(shaped, a, b - place.begin)) {
                rect(span.left, span.right);
            }
        }
        // The mark past the line's end goes beyond its visual end. That is the left side for
        // right-to-left text and the right side otherwise.
        if (line.past_end && shaped.right_to_left) {
            rect(-colours.past_end, 0.0f);
        } else if (line.past_end) {
            rect(shaped.width, shaped.width + colours.past_end);
        }
    }
    view.painter->draw_line(draw, ImVec2(x, line.y), shaped.glyphs, colours.text);
    if (recorded != nullptr) {
        const std::string_view text = model.text();
        const ImVec2 window_pos = view.window_pos;
        WidgetLine& drawn = recorded->emplace_back();
        // The record holds only the shaped piece, not the whole line. Its rect and extents are in
        // window coordinates.
        drawn.text = std::string(text.substr(place.begin, place.end - place.begin));
        drawn.rect = {x - window_pos.x, line.y - window_pos.y, shaped.width, view.line_height};
        character_extents(shaped, drawn.text, place.begin, x - window_pos.x, drawn.glyphs);
    }
}

}  // namespace hashgen
