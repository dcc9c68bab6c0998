#include "widgets/text_box/complex_line_breaks.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <stdexcept>

namespace hashgen {

namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

ComplexLineBreaks::ComplexLineBreaks() {
    UErrorCode status = U_ZERO_ERROR;
    lines_.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !lines_) {
        throw std::runtime_error("ICU line break iterator unavailable");
    }
}

ComplexLineBreaks::~ComplexLineBreaks() = default;

bool ComplexLineBreaks::is_complex(unsigned int c) {
    // The scripts of the class all lie in these blocks; the lookup is for
    // the few characters there that are not of it.
    const bool in_blocks = (c >= 0x0E00 && c <= 0x0EFF) ||  // Thai, Lao
                           (c >= 0x1000 && c <= 0x109F) ||  // Myanmar
                           (c >= 0x1780 && c <= 0x17FF) ||  // Khmer
                           (c >= 0x1950 && c <= 0x19DF) ||  // Tai Le, New Tai Lue
                           (c >= 0x1A20 && c <= 0x1AAF) ||  // Tai Tham
                           (c >= 0xA9E0 && c <= 0xA9FF) ||  // Myanmar Extended-B
                           (c >= 0xAA60 && c <= 0xAADF) ||  // Myanmar Extended-A, Tai Viet
                           (c >= 0x11700 && c <= 0x1174F);  // Ahom
    return in_blocks &&
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT;
}

std::size_t ComplexLineBreaks::last_break(std::string_view text, std::size_t floor,
                                          std::size_t at) {
    std::size_t begin = std::max(floor, at > kBehind ? at - kBehind : 0);
    while (begin < at && is_continuation(text[begin])) {
        ++begin;
    }
    std::size_t end = std::min(text.size(), at + kAhead);
    while (end > at && end < text.size() && is_continuation(text[end])) {
        --end;
    }
    if (begin >= at) {
        return floor;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText window = UTEXT_INITIALIZER;
    utext_openUTF8(&window, text.data() + begin, static_cast<int64_t>(end - begin), &status);
    lines_->setText(&window, status);
    std::size_t found = floor;
    if (U_SUCCESS(status)) {
        const auto place = static_cast<int32_t>(at - begin);
        const int32_t last = lines_->isBoundary(place) ? place : lines_->preceding(place);
        // The window's own start is no opportunity (unless it is the floor).
        if (last > 0) {
            found = begin + static_cast<std::size_t>(last);
        }
    }
    // The iterator keeps no pointer into the text past this call.
    lines_->setText(icu::UnicodeString());
    utext_close(&window);
    return found;
}

}  // namespace hashgen
