#pragma once

// Where a line may break inside a run of a script written without blanks
// between words (Thai, Lao, Khmer, Myanmar: line-break class SA), found by
// ICU's dictionary-based line breaking. Only a window of bytes around the
// place is looked at, so the answer depends on that window alone and costs
// the same in a short text and in a long run.

#include <unicode/uversion.h>

#include <cstddef>
#include <memory>
#include <string_view>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace hashgen {

class ComplexLineBreaks {
  public:
    // How far back from the place the window reaches, and how far past it
    // (the dictionary needs the word the place is in to find its start).
    static constexpr std::size_t kBehind = 256;
    static constexpr std::size_t kAhead = 64;

    ComplexLineBreaks();
    ~ComplexLineBreaks();
    ComplexLineBreaks(const ComplexLineBreaks&) = delete;
    ComplexLineBreaks& operator=(const ComplexLineBreaks&) = delete;

    static bool is_complex(unsigned int c);

    // The last break opportunity at or before `at` and after `floor`, or
    // `floor` when there is none. The window goes back to neither before
    // `floor` nor more than kBehind bytes, and kAhead bytes past `at`.
    std::size_t last_break(std::string_view text, std::size_t floor, std::size_t at);

  private:
    std::unique_ptr<icu::BreakIterator> lines_;
};

}  // namespace hashgen
