#pragma once

// Where the caret may stop and where words begin and end in a box's text
// (showable UTF-8), by ICU's break rules: a grapheme cluster (e + U+0301, a
// flag, a family joined by U+200D) is one caret step, a word is what ICU's
// word rules call one. Offsets are bytes.
//
// The rules look only at a window of the text around the offset asked
// about (a paragraph, or kBreakWindow bytes each side within a longer one),
// so a step costs the same in a short text and in 100 MB. A single cluster
// or word longer than the window (30 MB of combining marks on one letter)
// is then taken a window at a time.

#include <unicode/uversion.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace hashgen {

inline constexpr std::size_t kBreakWindow = std::size_t{16} << 10;

class TextBreaks {
  public:
    TextBreaks();
    ~TextBreaks();
    TextBreaks(const TextBreaks&) = delete;
    TextBreaks& operator=(const TextBreaks&) = delete;

    // The next / previous caret stop after / before `at` (the text's end /
    // start when there is none).
    std::size_t next_cluster(std::string_view text, std::size_t at);
    std::size_t previous_cluster(std::string_view text, std::size_t at);
    bool is_cluster_boundary(std::string_view text, std::size_t at);
    // The nearest caret stop at or before `at`.
    std::size_t cluster_start(std::string_view text, std::size_t at);

    // The end of the word at or after `at` (Ctrl+Right), and the start of
    // the word before `at` (Ctrl+Left), skipping blanks and punctuation.
    std::size_t next_word_end(std::string_view text, std::size_t at);
    std::size_t previous_word_start(std::string_view text, std::size_t at);
    // The word (or run of blanks, or punctuation) around `at`, for a
    // double-click: [first, second).
    std::pair<std::size_t, std::size_t> word_around(std::string_view text, std::size_t at);

  private:
    struct Window;
    Window window(std::string_view text, std::size_t at) const;

    std::unique_ptr<icu::BreakIterator> clusters_;
    std::unique_ptr<icu::BreakIterator> words_;
};

// What Backspace removes before a caret at `at` (a cluster boundary after
// at least one cluster): the bytes [from, at) give way to `replacement`.
// As GTK text views do: the whole cluster where its base is Latin, Greek,
// Cyrillic, kana, Hangul, an emoji or a flag (é as e + U+0301 goes at
// once); elsewhere (Devanagari, Thai, Hebrew points...) only its last
// character, the rest of its canonical decomposition staying.
struct BackspaceEdit {
    std::size_t from = 0;
    std::string replacement;
};
BackspaceEdit backspace_edit(TextBreaks& breaks, std::string_view text, std::size_t at);

}  // namespace hashgen
