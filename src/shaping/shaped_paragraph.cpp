#include "shaping/shaped_paragraph.hpp"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace hashgen {

namespace {

struct BidiDeleter {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};
struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// Marks, joiners, variation selectors and other format characters belong to
// the character before them: they never start a face of their own.
bool clings(std::uint32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_FORMAT_CHAR:
            return true;
        default:
            return false;
    }
}

// Characters that take the script of the text around them.
bool script_neutral(UScriptCode script) {
    return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN;
}

std::uint32_t script_tag(UScriptCode script) {
    const char* name = uscript_getShortName(script);
    return name == nullptr ? HB_SCRIPT_COMMON : hb_script_from_string(name, -1);
}

// What rule L1 brings back to the paragraph's level at a line's end: white
// space, isolate controls, and the controls rule X9 removed.
bool resets_at_line_end(std::uint32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_WHITE_SPACE_NEUTRAL:
        case U_SEGMENT_SEPARATOR:
        case U_BLOCK_SEPARATOR:
        case U_FIRST_STRONG_ISOLATE:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
        case U_BOUNDARY_NEUTRAL:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
            return true;
        default:
            return false;
    }
}

// The most marks after one letter shaped with it; more make items of their
// own (far beyond what any script writes on one letter).
constexpr std::size_t kMarksShapedTogether = 64;

// How far back a face change may reach to keep a word in one face.
constexpr std::size_t kWordReach = 64;

}  // namespace

ShapedParagraph::ShapedParagraph(std::string_view text, FaceSource& faces,
                                 std::optional<TextDirection> base)
    : text_(text), direction_(base.value_or(TextDirection::LeftToRight)) {
    // Code points, one replacement character for each invalid sequence.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    points_.reserve(size);
    offsets_.reserve(size + 1);
    for (std::size_t i = 0; i < size;) {
        offsets_.push_back(i);
        UChar32 c = 0;
        if (bytes[i] < 0x80) {
            c = bytes[i++];
        } else {
            const std::size_t left = std::min<std::size_t>(size - i, 4);
            int32_t at = 0;
            U8_NEXT_OR_FFFD(bytes + i, at, static_cast<int32_t>(left), c);
            i += static_cast<std::size_t>(at);
        }
        points_.push_back(static_cast<std::uint32_t>(c));
    }
    offsets_.push_back(size);
    const std::size_t count = points_.size();

    // Bidi levels, with the base direction from the first strong character
    // unless it is given.
    const auto given_level = static_cast<UBiDiLevel>(direction_ == TextDirection::RightToLeft);
    levels_.assign(count, base ? given_level : UBiDiLevel{0});
    std::vector<UChar> units;
    units.reserve(count);
    std::vector<std::int32_t> unit_of(count);
    for (std::size_t k = 0; k < count; ++k) {
        unit_of[k] = static_cast<std::int32_t>(units.size());
        const auto c = static_cast<UChar32>(points_[k]);
        if (c <= 0xFFFF) {
            units.push_back(static_cast<UChar>(c));
        } else {
            units.push_back(U16_LEAD(c));
            units.push_back(U16_TRAIL(c));
        }
    }
    if (!units.empty() && units.size() < static_cast<std::size_t>(INT32_MAX)) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_open());
        ubidi_setPara(bidi.get(), units.data(), static_cast<std::int32_t>(units.size()),
                      base ? given_level : UBiDiLevel{UBIDI_DEFAULT_LTR}, nullptr, &status);
        const UBiDiLevel* levels =
            U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
        if (U_SUCCESS(status) && levels != nullptr) {
            for (std::size_t k = 0; k < count; ++k) {
                levels_[k] = levels[unit_of[k]];
            }
            direction_ = (ubidi_getParaLevel(bidi.get()) & 1) != 0 ? TextDirection::RightToLeft
                                                                   : TextDirection::LeftToRight;
        }
    }
    units = {};
    unit_of = {};

    // Scripts: a neutral character takes the script before it, or after it
    // at the start.
    scripts_.assign(count, HB_SCRIPT_COMMON);
    std::vector<bool> neutral(count);
    UScriptCode current = USCRIPT_COMMON;
    std::uint32_t current_tag = script_tag(current);
    std::size_t first_real = count;
    for (std::size_t k = 0; k < count; ++k) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(static_cast<UChar32>(points_[k]), &status);
        neutral[k] = U_FAILURE(status) || script_neutral(script);
        if (!neutral[k]) {
            if (first_real == count) {
                first_real = k;
            }
            if (script != current) {
                current = script;
                current_tag = script_tag(current);  // a name look-up: once a change
            }
        }
        scripts_[k] = current_tag;
    }
    for (std::size_t k = 0; k < first_real && first_real < count; ++k) {
        scripts_[k] = scripts_[first_real];
    }

    // Faces: a character stays in the face of the text before it while that
    // face has it and the script goes on; a change of face reaches back to the
    // start of the word when the new face has all of it.
    faces_.assign(count, nullptr);
    const ShapingFace* face = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t c = points_[k];
        const bool same_script = k > 0 && (neutral[k] || scripts_[k] == scripts_[k - 1]);
        // An emoji asks for its (colour) face; the text after one goes back
        // to the outline faces.
        const bool emoji = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
        if (face != nullptr &&
            (clings(c) || (!emoji && !face->colour() && same_script && face->has(c)))) {
            faces_[k] = face;
            continue;
        }
        const ShapingFace* chosen = &faces.face_for(static_cast<char32_t>(c));
        if (face != nullptr && !chosen->has(c)) {
            chosen = face;  // no face has it: its missing glyph keeps the run whole
        }
        if (face != nullptr && chosen != face && !emoji && !chosen->colour()) {
            std::size_t start = k;
            while (start > 0 && k - start < kWordReach && faces_[start - 1] == face &&
                   !u_isUWhiteSpace(static_cast<UChar32>(points_[start - 1])) &&
                   (clings(points_[start - 1]) || chosen->has(points_[start - 1]))) {
                --start;
            }
            const bool word_start = start == 0 || faces_[start - 1] != face ||
                                    u_isUWhiteSpace(static_cast<UChar32>(points_[start - 1]));
            if (word_start) {
                std::fill(faces_.begin() + static_cast<std::ptrdiff_t>(start),
                          faces_.begin() + static_cast<std::ptrdiff_t>(k), chosen);
            }
        }
        face = chosen;
        faces_[k] = face;
    }

    // Items of one level, script and face, each shaped. A long pile of marks
    // is cut into items of its own: placing each mark searches back over the
    // marks before it, so one item of 20,000 marks took the shaper 0.4 s.
    for (std::size_t k = 0; k < count;) {
        Item item{k, k + 1, levels_[k], scripts_[k], faces_[k]};
        std::size_t marks = clings(points_[k]) ? 1 : 0;
        while (item.last < count && levels_[item.last] == item.level &&
               scripts_[item.last] == item.script && faces_[item.last] == item.face) {
            marks = clings(points_[item.last]) ? marks + 1 : 0;
            if (marks > kMarksShapedTogether) {
                break;
            }
            ++item.last;
        }
        k = item.last;
        items_.push_back(item);
        runs_.push_back(shape(item));
    }
}

std::size_t ShapedParagraph::point_at(std::size_t byte) const {
    // The character holding `byte`; the count past the end.
    const auto at = std::upper_bound(offsets_.begin(), offsets_.end(), byte);
    const auto index = static_cast<std::size_t>(at - offsets_.begin());
    return index == 0 ? 0 : std::min(index - 1, points_.size());
}

ShapedRun ShapedParagraph::shape(const Item& item) const {
    ShapedRun run;
    run.begin = offsets_[item.first];
    run.end = offsets_[item.last];
    run.level = item.level;
    run.script = item.script;
    run.face = item.face;

    const std::size_t length = item.last - item.first;
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    if (points_.size() <= static_cast<std::size_t>(INT_MAX)) {
        hb_buffer_add_codepoints(buffer.get(), points_.data(), static_cast<int>(points_.size()),
                                 static_cast<unsigned int>(item.first), static_cast<int>(length));
        hb_buffer_set_direction(buffer.get(),
                                run.right_to_left() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), static_cast<hb_script_t>(item.script));
        hb_buffer_set_language(buffer.get(), hb_language_get_default());
        hb_shape(item.face->font(), buffer.get(), nullptr, 0);
    }

    unsigned int glyph_count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &glyph_count);
    const hb_glyph_position_t* positions =
        hb_buffer_get_glyph_positions(buffer.get(), &glyph_count);
    if (!hb_buffer_allocation_successful(buffer.get()) || infos == nullptr ||
        positions == nullptr || glyph_count == 0) {
        // The shaper gave up: one missing glyph for each character, so that
        // every byte still belongs to a cluster.
        for (std::size_t k = 0; k < length; ++k) {
            const std::size_t point = run.right_to_left() ? item.last - 1 - k : item.first + k;
            run.glyphs.push_back({0, offsets_[point], 0.0f, 0.0f, 0.0f});
        }
        return run;
    }
    const float unit = item.face->pixels_per_unit();
    run.glyphs.reserve(glyph_count);
    for (unsigned int g = 0; g < glyph_count; ++g) {
        const std::size_t point =
            std::clamp<std::size_t>(infos[g].cluster, item.first, item.last - 1);
        ShapedGlyph glyph;
        glyph.glyph = infos[g].codepoint;
        glyph.cluster = offsets_[point];
        glyph.advance = static_cast<float>(positions[g].x_advance) * unit;
        glyph.x_offset = static_cast<float>(positions[g].x_offset) * unit;
        glyph.y_offset = static_cast<float>(positions[g].y_offset) * unit;
        run.width += glyph.advance;
        run.glyphs.push_back(glyph);
    }
    return run;
}

ShapedLine ShapedParagraph::shape_line(std::size_t begin, std::size_t end) const {
    ShapedLine line;
    line.direction = direction_;
    const std::size_t first = point_at(std::min(begin, text_.size()));
    const std::size_t last = std::max(first, point_at(std::min(end, text_.size())));
    line.begin = offsets_[first];
    line.end = offsets_[last];
    if (first == last) {
        return line;
    }

    // Rule L1: white space and controls at the line's end go back to the
    // paragraph's level.
    const auto paragraph_level =
        static_cast<std::uint8_t>(direction_ == TextDirection::RightToLeft ? 1 : 0);
    std::size_t trailing = last;
    while (trailing > first && resets_at_line_end(points_[trailing - 1])) {
        --trailing;
    }

    // The paragraph's items cut to the line, and at the trailing space.
    std::vector<Item> pieces;
    std::vector<const ShapedRun*> whole;
    const auto item_at =
        std::upper_bound(items_.begin(), items_.end(), first,
                         [](std::size_t point, const Item& item) { return point < item.last; });
    for (auto it = item_at; it != items_.end() && it->first < last; ++it) {
        const std::size_t from = std::max(it->first, first);
        const std::size_t to = std::min(it->last, last);
        for (const auto& [a, b, level] :
             {std::tuple{from, std::min(to, std::max(from, trailing)), it->level},
              std::tuple{std::max(from, trailing), to, paragraph_level}}) {
            if (a >= b) {
                continue;
            }
            Item piece{a, b, level, it->script, it->face};
            const bool unchanged = a == it->first && b == it->last && level == it->level;
            const auto index = static_cast<std::size_t>(it - items_.begin());
            pieces.push_back(piece);
            whole.push_back(unchanged ? &runs_[index] : nullptr);
        }
    }

    // Rule L2: the pieces in visual order.
    std::vector<UBiDiLevel> levels;
    levels.reserve(pieces.size());
    for (const Item& piece : pieces) {
        levels.push_back(piece.level);
    }
    std::vector<std::int32_t> visual(pieces.size());
    ubidi_reorderVisual(levels.data(), static_cast<std::int32_t>(levels.size()), visual.data());

    line.runs.reserve(pieces.size());
    for (const std::int32_t logical : visual) {
        const auto index = static_cast<std::size_t>(logical);
        PlacedRun placed{whole[index] != nullptr ? *whole[index] : shape(pieces[index]),
                         line.width};
        line.width += placed.run.width;
        line.runs.push_back(std::move(placed));
    }
    return line;
}

}  // namespace hashgen
