/*
 * Converts between character and byte offsets in UTF-8. It also finds the character, word or line
 * around a byte position, as a byte span. unit_before and unit_after find a neighbour by looking
 * up the unit at the byte just before the current unit or at its end.
 */
#include "accessibility/text_units.hpp"

#include <algorithm>

#include "widgets/utf8_count.hpp"

namespace hashgen::accessibility {

namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

bool is_space(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

std::size_t next_character(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    ++at;
    while (at < text.size() && is_continuation(text[at])) {
        ++at;
    }
    return at;
}

std::size_t character_start(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && is_continuation(text[at])) {
        --at;
    }
    return at;
}

// A word starts at a non-space byte after a space or at the text's start. Only space, tab, CR and
// LF count as spaces.
bool word_starts_at(std::string_view text, std::size_t at) {
    return at < text.size() && !is_space(text[at]) && (at == 0 || is_space(text[at - 1]));
}

// A word runs up to the next word start, so it keeps its trailing spaces: in "ab  cd" the word at
// byte 1 is bytes 0 to 4.
ByteSpan word_at(std::string_view text, std::size_t at) {
    std::size_t begin = at;
    while (begin > 0 && !word_starts_at(text, begin)) {
        --begin;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !word_starts_at(text, end)) {
        ++end;
    }
    return {begin, std::min(end, text.size())};
}

ByteSpan line_at(std::string_view text, std::size_t at) {
    // The line includes its closing newline. The check for 0 keeps at - 1 from wrapping around.
    const std::size_t before = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    return {begin, end};
}

}  // namespace

long count_characters(std::string_view text) {
    return static_cast<long>(utf8_characters(text));
}

// Offsets past the text stop at its size, and a negative offset gives 0.
std::size_t byte_of_character(std::string_view text, long offset) {
    std::size_t at = 0;
    for (long index = 0; index < offset && at < text.size(); ++index) {
        at = next_character(text, at);
    }
    return at;
}

long character_of_byte(std::string_view text, std::size_t byte) {
    return count_characters(text.substr(0, std::min(byte, text.size())));
}

ByteSpan unit_at(std::string_view text, std::size_t at, TextUnit unit) {
    if (text.empty()) {
        return {};
    }
    // At or past the end, a character is the empty span at the end, while a word or line is the
    // text's last one.
    if (at >= text.size()) {
        if (unit == TextUnit::Character) {
            return {text.size(), text.size()};
        }
        at = character_start(text, text.size() - 1);
    }
    at = character_start(text, at);
    switch (unit) {
        case TextUnit::Character:
            return {at, next_character(text, at)};
        case TextUnit::Word:
            return word_at(text, at);
        case TextUnit::Line:
            return line_at(text, at);
    }
    return {};
}

ByteSpan unit_before(std::string_view text, std::size_t at, TextUnit unit) {
    const ByteSpan current = unit_at(text, at, unit);
    // With no unit before the first one, the result is the empty span at 0.
    if (current.begin == 0) {
        return {0, 0};
    }
    return unit_at(text, current.begin - 1, unit);
}

ByteSpan unit_after(std::string_view text, std::size_t at, TextUnit unit) {
    const ByteSpan current = unit_at(text, at, unit);
    if (current.end >= text.size()) {
        return {text.size(), text.size()};
    }
    return unit_at(text, current.end, unit);
}

}  // namespace hashgen::accessibility
