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

// The length of the ASCII run (no NUL) from `at`, eight bytes at a time.
std::size_t ascii_run(std::string_view bytes, std::size_t at) {
    std::size_t end = at;
    while (end + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + end, 8);
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        // Stop at a byte with its high bit set or at a zero byte.
        if ((word & kHigh) != 0 || ((word - kOnes) & ~word & kHigh) != 0) {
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
        at += ascii_run(bytes, at);
        if (at == bytes.size()) {
            break;
        }
        const Sequence sequence = sequence_at(bytes, at);
        if (!sequence.valid) {
            return false;
        }
        at += sequence.length;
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

std::size_t field_offset(std::string_view field, std::size_t shown_offset) {
    std::size_t at = 0;
    std::size_t shown = 0;
    while (shown < shown_offset && at < field.size()) {
        const std::size_t run = std::min(ascii_run(field, at), shown_offset - shown);
        at += run;
        shown += run;
        if (shown >= shown_offset || at == field.size()) {
            break;
        }
        const Sequence sequence = sequence_at(field, at);
        at += sequence.length;
        shown += sequence.valid ? sequence.length : kReplacement.size();
    }
    return at;
}

std::string apply_shown_edit(std::string_view field, std::string_view shown_before,
                             std::string_view shown_after) {
    const auto is_continuation = [](char c) {
        return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
    };
    const std::size_t limit = std::min(shown_before.size(), shown_after.size());
    std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(shown_before.begin(),
                      shown_before.begin() + static_cast<std::ptrdiff_t>(limit),
                      shown_after.begin())
            .first -
        shown_before.begin());
    // Whole characters only: both texts are well-formed UTF-8.
    while (prefix > 0 && prefix < shown_before.size() && is_continuation(shown_before[prefix])) {
        --prefix;
    }
    std::size_t suffix = 0;
    while (suffix < limit - prefix && shown_before[shown_before.size() - 1 - suffix] ==
                                          shown_after[shown_after.size() - 1 - suffix]) {
        ++suffix;
    }
    while (suffix > 0 && is_continuation(shown_before[shown_before.size() - suffix])) {
        --suffix;
    }
    const std::size_t kept_head = field_offset(field, prefix);
    const std::size_t kept_tail = field_offset(field, shown_before.size() - suffix);
    std::string edited;
    edited.reserve(kept_head + (shown_after.size() - prefix - suffix) + (field.size() - kept_tail));
    edited.append(field.substr(0, kept_head));
    edited.append(shown_after.substr(prefix, shown_after.size() - prefix - suffix));
    edited.append(field.substr(kept_tail));
    return edited;
}

}  // namespace hashgen
