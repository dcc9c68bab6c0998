#pragma once

// Character offsets and units (character, word, line) in UTF-8 text, as a
// screen reader asks for them. Offsets count characters; spans are bytes.

#include <cstddef>
#include <string_view>

namespace hashgen::accessibility {

enum class TextUnit { Character, Word, Line };

struct ByteSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

long count_characters(std::string_view text);
// The byte where character `offset` starts; the text's end for offsets past it.
std::size_t byte_of_character(std::string_view text, long offset);
long character_of_byte(std::string_view text, std::size_t byte);

// The unit holding the byte `at`: a character; a word with the spaces after
// it (a word starts where a space is followed by a non-space); a line with
// its line break. At the text's end: the last unit, or empty.
ByteSpan unit_at(std::string_view text, std::size_t at, TextUnit unit);
ByteSpan unit_before(std::string_view text, std::size_t at, TextUnit unit);
ByteSpan unit_after(std::string_view text, std::size_t at, TextUnit unit);

}  // namespace hashgen::accessibility
