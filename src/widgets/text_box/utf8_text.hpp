#pragma once

// UTF-8 as the text boxes hold it. A box holds only well-formed UTF-8
// without NUL: what arrives from the clipboard is made so on arrival, typing
// cannot bring anything else, and a field that holds other bytes all the
// same (set by code) is made so by its box before it is shown. Each maximal
// subpart of an ill-formed sequence becomes one U+FFFD (the Unicode
// recommendation), and so does each NUL.

#include <string>
#include <string_view>

namespace hashgen {

// Whether the bytes are well-formed UTF-8 without NUL (shown as they are).
bool is_showable_utf8(std::string_view bytes);

// The bytes with each ill-formed sequence and each NUL replaced by U+FFFD.
std::string showable_utf8(std::string_view bytes);

// Replaces `text` by showable_utf8(text) unless it is showable already;
// true when it changed.
bool make_showable(std::string& text);

}  // namespace hashgen
