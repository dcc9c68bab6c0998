#pragma once

// The clipboard's STRING target is ISO Latin-1; the program's texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace hashgen {

// Every byte is the code point of the same value.
std::string latin1_to_utf8(std::string_view latin1);

// nullopt when the text is not valid UTF-8 or holds a character above U+00FF:
// such text is not offered as STRING rather than changed.
std::optional<std::string> utf8_to_latin1(std::string_view utf8);

}  // namespace hashgen
