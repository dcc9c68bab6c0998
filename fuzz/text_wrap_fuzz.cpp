// Wrapping a box's text into visual lines, drawing them and mapping a click
// to a cursor: any text at any width, with a font whose characters have any
// widths (zero included). Input: one byte for the width, one for how far the
// layout goes per piece, 16 for character widths, then the text.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_font_widths.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace {

using hashgen::TextMetrics;
using hashgen::fuzz::set_widths;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr std::size_t kHeader = 18;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// Line starts: the first is 0, each is after the one before, none past the
// end: every byte is in exactly one visual line.
void check_starts(std::string_view text, const std::vector<std::size_t>& starts) {
    check(!starts.empty() && starts[0] == 0);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        check(starts[i] > starts[i - 1] && starts[i] <= text.size());
    }
}

// The layout in pieces, as frames make it, is the layout in one go.
std::vector<std::size_t> in_pieces(const TextMetrics& metrics, std::string_view text, float width,
                                   std::size_t piece) {
    hashgen::WrapProgress progress;
    while (progress.at < text.size()) {
        const std::size_t before = progress.at;
        hashgen::continue_wrap(metrics, text, width, progress, piece, kAll);
        check(progress.at > before);
    }
    return progress.line_starts;
}

// Where the characters of a visual line start, and the x of each.
struct Boundary {
    std::size_t offset;
    TextMetrics::Units x;
};

std::vector<Boundary> boundaries(const TextMetrics& metrics, std::string_view line) {
    std::vector<Boundary> found;
    TextMetrics::Units x = 0;
    for (std::size_t at = 0; at < line.size();) {
        found.push_back({at, x});
        TextMetrics::Units advance = 0;
        at += metrics.next(line.data() + at, line.data() + line.size(), advance);
        x += advance;
    }
    found.push_back({line.size(), x});
    return found;
}

void check_layout(const TextMetrics& metrics, std::string_view text, float width, std::size_t piece,
                  bool showable) {
    const std::vector<std::size_t> starts = hashgen::wrap_line_starts(metrics, text, width, kAll);
    check_starts(text, starts);
    check(in_pieces(metrics, text, width, piece) == starts);
    // Stopping after some lines gives the first of those lines.
    const std::size_t some = 1 + piece % 7;
    const std::vector<std::size_t> first = hashgen::wrap_line_starts(metrics, text, width, some);
    check(first.size() == std::min(some, starts.size()));
    for (std::size_t i = 0; i < first.size(); ++i) {
        check(first[i] == starts[i]);
    }
    if (!showable) {
        return;  // the boxes hold showable text only: no crash is all to ask here
    }

    // Where the toolkit's decoder starts each character, and how many come
    // before it: the wrapped view hands the editor a cursor in characters.
    std::vector<int> characters_before(text.size() + 1, -1);
    int characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        characters_before[at] = characters;
        unsigned int c = 0;
        at += static_cast<std::size_t>(
            ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size()));
    }
    characters_before[text.size()] = characters;
    // The editor's wide copy, and the bytes each of its characters stands
    // for: a cursor maps back to the byte it came from, everywhere.
    std::vector<ImWchar> wide(text.size() + 1);
    check(ImTextStrFromUtf8(wide.data(), static_cast<int>(wide.size()), text.data(),
                            text.data() + text.size(), nullptr) == characters);
    std::size_t bytes = 0;
    for (std::size_t at = 0, i = 0; at <= text.size(); ++at) {
        if (characters_before[at] < 0) {
            continue;
        }
        check(characters_before[at] == static_cast<int>(i) && bytes == at);
        if (i < static_cast<std::size_t>(characters)) {
            bytes += static_cast<std::size_t>(
                ImTextCountUtf8BytesFromStr(wide.data() + i, wide.data() + i + 1));
            ++i;
        }
    }

    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A line starts on a character, and a line feed ends its line.
        check(characters_before[starts[i]] >= 0);
        if (i < 8) {
            check(ImTextCountCharsFromUtf8(text.data(), text.data() + starts[i]) ==
                  characters_before[starts[i]]);
        }
        const std::string_view line = hashgen::visual_line(text, starts, i);
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        check(line.find('\n') == std::string_view::npos);
        check(line.size() == end - starts[i] - (end > starts[i] && text[end - 1] == '\n' ? 1 : 0));

        // Drawn as far as the box shows it: whole characters, within the
        // bound, reaching past the width or to the line's end.
        const hashgen::DrawnPart drawn = hashgen::drawn_part(metrics, line, width);
        check(line.starts_with(drawn.text));
        check(drawn.text.size() <= hashgen::kMaxDrawnLineBytes);
        check(characters_before[starts[i] + drawn.text.size()] >= 0);
        check(drawn.text.size() == line.size() || drawn.width > width ||
              drawn.text.size() + 4 > hashgen::kMaxDrawnLineBytes);

        const std::vector<Boundary> places = boundaries(metrics, line);
        // ... and no further: what comes before its last character fits.
        for (std::size_t k = 1; k < places.size() && places[k].offset <= drawn.text.size(); ++k) {
            if (places[k].offset == drawn.text.size()) {
                check(static_cast<float>(places[k - 1].x) <= width * TextMetrics::kUnitsPerPixel);
            }
        }

        // A click lands on a character boundary at its x (the first of
        // those there, past characters without width).
        // (Past 4096 pixels, beyond any box, float pixels lose units.)
        for (std::size_t k = 0; k < places.size() && k < 16 && places[k].x < (1u << 20); ++k) {
            const float x = TextMetrics::pixels(places[k].x);
            const std::size_t clicked = hashgen::offset_in_line(metrics, line, x);
            std::size_t found = k;
            while (found < places.size() && places[found].offset != clicked) {
                ++found;
            }
            check(found < places.size() && places[found].x == places[k].x);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) {
        return 0;
    }
    const float width = static_cast<float>(data[0]) * 2.0f;
    const std::size_t piece = 1 + data[1];
    ImFont font;
    set_widths(font, data + 2);
    const TextMetrics metrics(font, font.FontSize);
    const std::string_view bytes(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    check_layout(metrics, bytes, width, piece, false);
    check_layout(metrics, hashgen::showable_utf8(bytes), width, piece, true);
    return 0;
}
