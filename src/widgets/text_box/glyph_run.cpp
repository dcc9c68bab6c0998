/*
 * Lays a stretch of UTF-8 text out as glyphs, one per character at the advance the metrics give,
 * and maps a pixel position back to a byte offset by the glyphs' midpoints.
 */
#include "widgets/text_box/glyph_run.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace hashgen {

GlyphRun shape_run(const TextMetrics& metrics, std::string_view text, std::size_t begin,
                   std::size_t end, float x, float right) {
    GlyphRun run;
    run.begin = begin;
    const char* const stop = text.data() + end;
    std::size_t at = begin;
    // x is tested before a glyph is added, so the first glyph passing `right` still goes in.
    while (at < end && x <= right) {
        TextMetrics::Units advance = 0;
        const std::size_t length = metrics.next(text.data() + at, stop, advance);
        unsigned int c = 0;
        ImTextCharFromUtf8(&c, text.data() + at, stop);
        const float width = TextMetrics::pixels(advance);
        // Line breaks get no glyph but still move x by their advance.
        if (c != '\n' && c != '\r') {
            run.glyphs.push_back({static_cast<char32_t>(c), at, length, x, width});
        }
        x += width;
        at += length;
    }
    run.end = at;
    return run;
}

std::size_t offset_at(const GlyphRun& run, float x) {
    for (const RunGlyph& glyph : run.glyphs) {
        if (x < glyph.x + glyph.advance * 0.5f) {
            return glyph.offset;
        }
    }
    return run.end;
}

}  // namespace hashgen
