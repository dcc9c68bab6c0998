/*
 * Normalises hash text for comparison with ICU: it trims White_Space code points from both ends,
 * lowercases with the root locale and converts back to UTF-8. compare_hashes normalises both the
 * output and the expected text this way and records the verdict in the state.
 */
#include "screens/compare.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace hashgen {

namespace {

bool is_white_space(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0;
}

// UnicodeString::trim() uses a different notion of white space, so trim by
// the White_Space property code point by code point.
icu::UnicodeString trim_white_space(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && is_white_space(text.char32At(start))) {
        // moveIndex32 steps by whole code points, so a surrogate pair is tested and skipped as one
        // character.
        start = text.moveIndex32(start, 1);
    }
    while (end > start) {
        // Steps back one code point from end to test the last character still kept.
        const int32_t previous = text.moveIndex32(end, -1);
        if (!is_white_space(text.char32At(previous))) {
            break;
        }
        end = previous;
    }
    return icu::UnicodeString(text, start, end - start);
}

}  // namespace

std::string normalise_for_compare(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    icu::UnicodeString unicode =
        trim_white_space(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length)));
    // The root locale keeps the mapping free of language-specific rules.
    unicode.toLower(icu::Locale::getRoot());
    std::string normalised;
    unicode.toUTF8String(normalised);
    return normalised;
}

void compare_hashes(AppState& state) {
    if (state.output_text.empty()) {
        state.compare_result.reset();
        return;
    }
    const std::string expected = normalise_for_compare(state.expected_hash);
    // No verdict when the expected text is empty or only white space.
    if (expected.empty()) {
        state.compare_result.reset();
        return;
    }
    const bool match = normalise_for_compare(state.output_text) == expected;
    state.compare_result = match;
    state.status_message = match ? "Hash comparison: MATCH" : "Hash comparison: NO MATCH";
}

}  // namespace hashgen
