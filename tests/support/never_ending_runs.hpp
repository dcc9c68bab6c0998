#pragma once

// Characters that never end a wrapped line: blanks hang past the line's end,
// and the others add nothing to its width. "x" and a long run of one of them
// is a single visual line as long as the run.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace hashgen::test_support {

struct NeverEndingRun {
    std::string_view name;
    std::string_view piece;
};

inline constexpr std::array<NeverEndingRun, 6> kRunsThatNeverEndALine = {{
    {"spaces", " "},
    {"tabs", "\t"},
    {"ideographic spaces", "\u3000"},
    {"carriage returns", "\r"},
    {"combining marks", "\u0301"},
    {"zero-width spaces", "\u200B"},
}};

// The piece repeated until the text holds at least `bytes` bytes.
inline std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

}  // namespace hashgen::test_support
