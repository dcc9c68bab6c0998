#pragma once

// UTF-8 as the text boxes hold it. A box can show only well-formed UTF-8
// without NUL; anything else in a field is shown as U+FFFD, one for each
// maximal subpart of an ill-formed sequence (the Unicode recommendation) and
// one for each NUL.

#include <cstddef>
#include <string>
#include <string_view>

namespace hashgen {

// Whether the bytes are well-formed UTF-8 without NUL (shown as they are).
bool is_showable_utf8(std::string_view bytes);

// The bytes with each ill-formed sequence and each NUL replaced by U+FFFD.
std::string showable_utf8(std::string_view bytes);

// The offset in `field` of what starts at `shown_offset` in showable_utf8(field);
// shown_offset must be a character boundary there.
std::size_t field_offset(std::string_view field, std::size_t shown_offset);

// `field` after its shown form was edited from shown_before (which is
// showable_utf8(field)) to shown_after: the changed span is replaced, the
// bytes of the field around it stay as they were.
std::string apply_shown_edit(std::string_view field, std::string_view shown_before,
                             std::string_view shown_after);

}  // namespace hashgen
