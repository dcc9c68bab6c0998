/*
 * Finds caret stops, word edges and Backspace edits in UTF-8 text by running ICU break iterators
 * over a small window around the offset asked about. Each query computes a Window (the paragraph
 * around the offset, cut to kBreakWindow bytes each side at character starts), binds it to the
 * shared cluster or word iterator through a scoped WindowText, and maps the iterator's
 * window-relative answers back to offsets in the whole text. The two iterators are built once and
 * rebound on every call, so they are state shared by all the methods. Word steps move on a window
 * at a time when a window holds no word edge. backspace_edit starts from previous_cluster, then
 * picks between dropping the whole cluster and dropping only its last decomposed character.
 */
#include "widgets/text_box/text_breaks.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hashgen {

namespace {

// Continuation bytes look like 10xxxxxx: 0xA9 & 0xC0 is 0x80, so true; 0xC3 & 0xC0 is 0xC0, so
// false.
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of the character holding byte `at`.
std::size_t character_start(std::string_view text, std::size_t at) {
    // Never reads at 0 or at text.size(); in UTF-8 it steps back over at most three continuation
    // bytes.
    while (at > 0 && at < text.size() && is_continuation(text[at])) {
        --at;
    }
    return at;
}

// A failed status or a null iterator throws, so a constructed TextBreaks always holds both
// iterators.
std::unique_ptr<icu::BreakIterator> make(icu::BreakIterator* (*create)(const icu::Locale&,
                                                                       UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(create(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator) {
        throw std::runtime_error("ICU break iterator unavailable");
    }
    return iterator;
}

// The text between `begin` and `end`, set on `iterator`; offsets it returns
// are relative to `begin`.
class WindowText {
  public:
    // One status is shared, so a failure in utext_openUTF8 carries into setText, and ICU calls
    // given a failed status do nothing.
    WindowText(icu::BreakIterator& iterator, std::string_view text, std::size_t begin,
               std::size_t end) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text_, text.data() + begin, static_cast<int64_t>(end - begin), &status);
        iterator.setText(&text_, status);
    }
    // The iterator still refers to text_ after this, which is why each method sets a new
    // WindowText before asking the iterator anything.
    ~WindowText() { utext_close(&text_); }
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;

  private:
    UText text_ = UTEXT_INITIALIZER;
};

// Bases whose cluster Backspace removes whole (as GTK's text views, through
// Pango, decide it).
bool backspace_takes_whole_cluster(UChar32 base) {
    // `in` tests a closed range of code points.
    const auto in = [base](UChar32 first, UChar32 last) { return base >= first && base <= last; };
    return in(0x0000, 0x02AF) || in(0x1E00, 0x1EFF) ||  // Latin
           in(0x0370, 0x03FF) || in(0x1F00, 0x1FFF) ||  // Greek
           in(0x0400, 0x052F) ||                        // Cyrillic
           in(0x3040, 0x30FF) ||                        // kana
           in(0xAC00, 0xD7A3) ||                        // Hangul syllables
           u_hasBinaryProperty(base, UCHAR_EMOJI) ||
           u_hasBinaryProperty(base, UCHAR_REGIONAL_INDICATOR) ||
           u_hasBinaryProperty(base, UCHAR_PREPENDED_CONCATENATION_MARK);
}

}  // namespace

// Half-open byte range [begin, end) of the text that the iterator sees.
struct TextBreaks::Window {
    std::size_t begin = 0;
    std::size_t end = 0;
};

TextBreaks::TextBreaks()
    : clusters_(make(&icu::BreakIterator::createCharacterInstance)),
      words_(make(&icu::BreakIterator::createWordInstance)) {}

TextBreaks::~TextBreaks() = default;

// The paragraph around `at` (a line feed always ends a cluster and a word),
// cut to kBreakWindow bytes each side at character starts.
TextBreaks::Window TextBreaks::window(std::string_view text, std::size_t at) const {
    Window w;
    // Example: at 20000 with kBreakWindow 16384 gives low 3616; at 100 gives low 0.
    const std::size_t low = at > kBreakWindow ? at - kBreakWindow : 0;
    w.begin = low;
    // The byte just before `at` is left out: a caret right after a line feed
    // steps back over it into the paragraph before.
    if (at > low + 1) {
        // Searches bytes low through at - 2 for the last line feed; the window then begins just
        // after it.
        const void* feed = memrchr(text.data() + low, '\n', at - 1 - low);
        w.begin = feed != nullptr
                      ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1
                      : character_start(text, low);
    }
    const std::size_t high = text.size() - at > kBreakWindow ? at + kBreakWindow : text.size();
    w.end = high;
    if (high > at) {
        // The search includes byte `at`, and a feed found is kept inside the window, as its last
        // byte.
        const void* feed = std::memchr(text.data() + at, '\n', high - at);
        w.end = feed != nullptr
                    ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1
                    : character_start(text, high);
    }
    if (w.end < at) {
        w.end = at;  // a character longer than the window's edge: never here in UTF-8
    }
    return w;
}

std::size_t TextBreaks::next_cluster(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    const Window w = window(text, at);
    const WindowText set(*clusters_, text, w.begin, w.end);
    // The iterator answers relative to w.begin: for "ab" at 0 the window is [0, 2), following(0)
    // is 1, and 1 is returned.
    const int32_t next = clusters_->following(static_cast<int32_t>(at - w.begin));
    return next == icu::BreakIterator::DONE ? w.end : w.begin + static_cast<std::size_t>(next);
}

std::size_t TextBreaks::previous_cluster(std::string_view text, std::size_t at) {
    if (at == 0) {
        return 0;
    }
    // Clamped so an offset past the end steps back from the end of the text.
    at = std::min(at, text.size());
    const Window w = window(text, at);
    const WindowText set(*clusters_, text, w.begin, w.end);
    const int32_t previous = clusters_->preceding(static_cast<int32_t>(at - w.begin));
    return previous == icu::BreakIterator::DONE ? w.begin
                                                : w.begin + static_cast<std::size_t>(previous);
}

bool TextBreaks::is_cluster_boundary(std::string_view text, std::size_t at) {
    // 0 and text.size() are always boundaries; anything past the end is not.
    if (at == 0 || at >= text.size()) {
        return at <= text.size();
    }
    if (is_continuation(text[at])) {
        return false;
    }
    const Window w = window(text, at);
    const WindowText set(*clusters_, text, w.begin, w.end);
    // The window's start is taken as a boundary without asking ICU, since it is a paragraph start
    // or a character start.
    return at == w.begin || clusters_->isBoundary(static_cast<int32_t>(at - w.begin));
}

std::size_t TextBreaks::cluster_start(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    return is_cluster_boundary(text, at) ? at : previous_cluster(text, at);
}

// Example: "  foo bar" at 0: boundary 2 ends blanks (status none), boundary 5 ends a word, so 5 is
// returned.
std::size_t TextBreaks::next_word_end(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const Window w = window(text, at);
        const WindowText set(*words_, text, w.begin, w.end);
        int32_t boundary = words_->following(static_cast<int32_t>(at - w.begin));
        while (boundary != icu::BreakIterator::DONE) {
            // The status tells what the segment that ends here is.
            if (words_->getRuleStatus() != UBRK_WORD_NONE) {
                return w.begin + static_cast<std::size_t>(boundary);
            }
            boundary = words_->next();
        }
        // A window that did not move past `at` would loop forever, so the search gives up with the
        // text's end.
        if (w.end <= at) {
            break;
        }
        at = w.end;  // only blanks and punctuation in this window
    }
    return text.size();
}

std::size_t TextBreaks::previous_word_start(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    while (at > 0) {
        const Window w = window(text, at);
        const WindowText set(*words_, text, w.begin, w.end);
        int32_t boundary = words_->preceding(static_cast<int32_t>(at - w.begin));
        while (boundary != icu::BreakIterator::DONE) {
            // The status after following(boundary) belongs to the segment [boundary, end), so a
            // word status means a word starts at boundary.
            const int32_t end = words_->following(boundary);
            const bool word = words_->getRuleStatus() != UBRK_WORD_NONE;
            if (word && end != icu::BreakIterator::DONE) {
                return w.begin + static_cast<std::size_t>(boundary);
            }
            boundary = words_->preceding(boundary);
        }
        // With no progress left it stops, and 0 is returned as for a text with no word before
        // `at`.
        if (w.begin >= at) {
            break;
        }
        at = w.begin;
    }
    return 0;
}

std::pair<std::size_t, std::size_t> TextBreaks::word_around(std::string_view text, std::size_t at) {
    if (text.empty()) {
        return {0, 0};
    }
    // Clamped to the last byte, so a click past the end takes the last word or run of blanks.
    at = std::min(at, text.size() - 1);
    const Window w = window(text, at);
    const WindowText set(*words_, text, w.begin, w.end);
    const auto relative = static_cast<int32_t>(at - w.begin);
    // following gives the end of the segment holding `at`, and preceding from that end gives its
    // start: in "foo bar" at 5, following is 7 and preceding is 4, so {4, 7}.
    const int32_t end = words_->following(relative);
    const int32_t begin = words_->preceding(
        end == icu::BreakIterator::DONE ? static_cast<int32_t>(w.end - w.begin) : end);
    const std::size_t from =
        begin == icu::BreakIterator::DONE ? w.begin : w.begin + static_cast<std::size_t>(begin);
    const std::size_t to =
        end == icu::BreakIterator::DONE ? w.end : w.begin + static_cast<std::size_t>(end);
    return {from, to};
}

// Needs `at` to be a cluster boundary past at least one cluster; an empty replacement means [from,
// at) is simply removed.
BackspaceEdit backspace_edit(TextBreaks& breaks, std::string_view text, std::size_t at) {
    BackspaceEdit edit;
    edit.from = breaks.previous_cluster(text, at);
    const std::string_view cluster = text.substr(edit.from, at - edit.from);
    if (cluster.size() == 1) {
        return edit;  // one ASCII character: the common case
    }
    // One code point takes at most four UTF-8 bytes, so this prefix is enough to decode the base.
    const icu::UnicodeString head = icu::UnicodeString::fromUTF8(icu::StringPiece(
        cluster.data(), static_cast<int32_t>(std::min<std::size_t>(4, cluster.size()))));
    const UChar32 base = head.char32At(0);
    if (backspace_takes_whole_cluster(base)) {
        return edit;
    }
    // Only the last character of the canonical decomposition goes.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // A cluster longer than kBreakWindow, or a normaliser that could not be had, is removed whole.
    if (U_FAILURE(status) || cluster.size() > kBreakWindow) {
        return edit;
    }
    const icu::UnicodeString decomposed =
        nfd->normalize(icu::UnicodeString::fromUTF8(
                           icu::StringPiece(cluster.data(), static_cast<int32_t>(cluster.size()))),
                       status);
    if (U_FAILURE(status)) {
        return edit;
    }
    const int32_t characters = decomposed.countChar32();
    if (characters > 1) {
        // moveIndex32 counts code points rather than UTF-16 units, so a surrogate pair is never
        // cut.
        const int32_t keep = decomposed.moveIndex32(0, characters - 1);
        decomposed.tempSubString(0, keep).toUTF8String(edit.replacement);
    }
    return edit;
}

}  // namespace hashgen
