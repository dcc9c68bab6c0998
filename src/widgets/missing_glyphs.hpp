#pragma once

// The characters a frame draws that its font has no glyph for yet, noted
// while the widgets are laid out so that the font atlas can take them in
// between frames.

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

struct ImFont;

namespace hashgen {

class MissingGlyphs {
  public:
    // Notes each character of `text` (UTF-8) that `font` lacks.
    void note(std::string_view text, const ImFont& font);
    void note_char(char32_t c, const ImFont& font);

    bool empty() const { return pending_.empty(); }
    // The characters noted since the last call, in the order first seen. Each
    // is reported once, also when no font has it.
    std::vector<char32_t> take();
    // The atlas dropped the glyphs it had taken in: report everything again.
    void forget_reported();

    // At most this many characters wait at once; the rest are noted on a
    // later frame.
    static constexpr std::size_t kMaxPending = 4096;

  private:
    std::unordered_set<char32_t> reported_;
    std::vector<char32_t> pending_;
};

}  // namespace hashgen
