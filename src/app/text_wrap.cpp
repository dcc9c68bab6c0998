/*
 * Measures characters with the toolkit's font tables, breaks text into visual lines by width, and
 * maps a horizontal position back to a byte offset. TextMetrics decodes one character at a time;
 * wrap_line_starts walks the text with it, tracking the current line and the word that last
 * followed blanks; visual_line and offset_in_line read the resulting starts.
 */
#include "app/text_wrap.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace hashgen {

namespace {

// Ideographic space counts as blank along with space and tab, so it too may hang past a line's
// end.
bool is_blank(unsigned int c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

}  // namespace

// scale_ converts advances stored at the font's own FontSize to the requested size; e.g. a 13 px
// font drawn at 26 gives 2.
TextMetrics::TextMetrics(const ImFont& font, float size)
    : font_(font), size_(size), scale_(size / font.FontSize) {}

std::size_t TextMetrics::next(const char* at, const char* end, float& advance) const {
    unsigned int c = static_cast<unsigned char>(*at);
    std::size_t length = 1;
    if (c >= 0x80) {
        // The toolkit's own decoder, so offsets fall where its editor's do.
        const int decoded = ImTextCharFromUtf8(&c, at, end);
        // A failed decode still moves one byte, so callers always make progress.
        length = decoded > 0 ? static_cast<std::size_t>(decoded) : 1;
    }
    if (c == '\r' || c == '\n') {
        advance = 0.0f;  // neither is drawn
    } else {
        const ImVector<float>& advances = font_.IndexAdvanceX;
        advance =
            (static_cast<int>(c) < advances.Size ? advances.Data[c] : font_.FallbackAdvanceX) *
            scale_;
    }
    return length;
}

std::vector<std::size_t> wrap_line_starts(const TextMetrics& metrics, std::string_view text,
                                          float width, std::size_t max_lines) {
    std::vector<std::size_t> starts{0};
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::size_t line_start = 0;
    float line_width = 0.0f;
    // Where the current word began, after a run of blanks on this line; the
    // line may break there. Equal to line_start while there is none.
    std::size_t word_start = 0;
    float word_width = 0.0f;
    bool after_blank = false;
    std::size_t at = 0;
    while (at < text.size() && starts.size() < max_lines) {
        const char c = begin[at];
        if (c == '\n') {
            ++at;
            starts.push_back(at);
            line_start = word_start = at;
            line_width = word_width = 0.0f;
            after_blank = false;
            continue;
        }
        float advance = 0.0f;
        const std::size_t length = metrics.next(begin + at, end, advance);
        if (is_blank(static_cast<unsigned char>(c))) {
            // Blanks never break a line: they hang past its end.
            line_width += advance;
            after_blank = true;
            at += length;
            continue;
        }
        if (after_blank) {
            word_start = at;
            word_width = 0.0f;
            after_blank = false;
        }
        // A character that would overflow breaks the line, except as the line's first character,
        // so each line holds at least one.
        if (line_width + advance > width && at > line_start) {
            if (word_start > line_start) {
                // Move the whole word down, unless it alone is too wide.
                line_start = word_start;
                line_width = word_width;
                starts.push_back(line_start);
            }
            // Still too wide after the word moved down, or no word to move: break just before this
            // character. E.g. with width 10 and characters 1 wide, a 15-character word alone on
            // its line breaks after 10 characters.
            if ((line_width + advance > width && at > line_start) && starts.size() < max_lines) {
                line_start = word_start = at;
                line_width = word_width = 0.0f;
                starts.push_back(line_start);
            }
            // max_lines reached: stop before this character is counted.
            if (starts.size() >= max_lines) {
                break;
            }
        }
        line_width += advance;
        word_width += advance;
        at += length;
    }
    return starts;
}

std::string_view visual_line(std::string_view text, const std::vector<std::size_t>& starts,
                             std::size_t line) {
    const std::size_t begin = starts[line];
    std::size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
    // A line ended by wrapping ends on a character, so only a hard line has a feed to drop.
    if (end > begin && text[end - 1] == '\n') {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::size_t offset_in_line(const TextMetrics& metrics, std::string_view line, float x) {
    const char* const end = line.data() + line.size();
    float left = 0.0f;
    std::size_t at = 0;
    while (at < line.size()) {
        float advance = 0.0f;
        const std::size_t length = metrics.next(line.data() + at, end, advance);
        // Snaps to the nearer edge: with left 16 and advance 8 the middle is 20, so x 19 gives
        // this character's offset and x 20 the next one's.
        if (x < left + advance * 0.5f) {
            return at;
        }
        left += advance;
        at += length;
    }
    return line.size();
}

}  // namespace hashgen
