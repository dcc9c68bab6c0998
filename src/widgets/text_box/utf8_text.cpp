#include "widgets/text_box/utf8_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace hashgen {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// At `at`: the length of a well-formed sequence (valid = true), or of the
// maximal subpart of an ill-formed one (valid = false, at least 1).
struct Sequence {
    std::size_t length;
    bool valid;
};

Sequence sequence_at(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return {1, lead != 0};
    }
    std::size_t length = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            second_low = 0xA0;  // no overlong forms
        } else if (lead == 0xED) {
            second_high = 0x9F;  // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            second_low = 0x90;
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        return {1, false};
    }
    std::size_t matched = 1;
    while (matched < length && at + matched < bytes.size()) {
        const std::uint8_t next = byte(at + matched);
        const std::uint8_t low = matched == 1 ? second_low : 0x80;
        const std::uint8_t high = matched == 1 ? second_high : 0xBF;
        if (next < low || next > high) {
            break;
        }
        ++matched;
    }
    return {matched, matched == length};
}

// The length of the ASCII run (no NUL) from `at`: 32 bytes at a time (the
// boxes check their whole text every frame they are edited), then 8, then 1.
std::size_t ascii_run(std::string_view bytes, std::size_t at) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    // Non-zero when a byte of the word has its high bit set or is zero.
    const auto stops = [](std::uint64_t word) {
        return (word & kHigh) | ((word - kOnes) & ~word & kHigh);
    };
    std::size_t end = at;
    while (end + 32 <= bytes.size()) {
        std::uint64_t words[4];
        std::memcpy(words, bytes.data() + end, sizeof words);
        if ((stops(words[0]) | stops(words[1]) | stops(words[2]) | stops(words[3])) != 0) {
            break;
        }
        end += 32;
    }
    while (end + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + end, 8);
        if (stops(word) != 0) {
            break;
        }
        end += 8;
    }
    while (end < bytes.size() && bytes[end] != 0 && static_cast<std::uint8_t>(bytes[end]) < 0x80) {
        ++end;
    }
    return end - at;
}

}  // namespace

bool is_showable_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte != 0 && byte < 0x80) {
            at += ascii_run(bytes, at);
            continue;
        }
        const Sequence sequence = sequence_at(bytes, at);
        if (!sequence.valid) {
            return false;
        }
        // A run of one character (blanks, combining marks) is compared, not
        // decoded again.
        const std::string_view character = bytes.substr(at, sequence.length);
        at += sequence.length;
        while (bytes.substr(at, character.size()) == character) {
            at += character.size();
        }
    }
    return true;
}

std::string showable_utf8(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t run = ascii_run(bytes, at);
        shown.append(bytes.substr(at, run));
        at += run;
        if (at == bytes.size()) {
            break;
        }
        const Sequence sequence = sequence_at(bytes, at);
        shown.append(sequence.valid ? bytes.substr(at, sequence.length) : kReplacement);
        at += sequence.length;
    }
    return shown;
}

bool make_showable(std::string& text) {
    if (is_showable_utf8(text)) {
        return false;
    }
    text = showable_utf8(text);
    return true;
}

}  // namespace hashgen
