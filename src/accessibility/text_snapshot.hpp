#pragma once

// What a text box held at the last frame, to tell a change from no change
// without copying a long field every frame: short texts are kept whole,
// long ones by their size and their two ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hashgen::accessibility {

// A change between two texts, in characters: `removed` characters at
// `offset` gave way to `inserted` ones; the texts themselves when short.
struct TextChange {
    long offset = 0;
    long removed = 0;
    long inserted = 0;
    std::string removed_text;
    std::string inserted_text;
};

class TextSnapshot {
  public:
    static constexpr std::size_t kWholeLimit = 1 << 20;      // bytes kept whole
    static constexpr std::size_t kEndBytes = 4096;           // ends kept of a longer text
    static constexpr std::size_t kEventTextLimit = 1 << 16;  // longest text sent with an event

    // Takes `text` as the new state; returns the change from the old one,
    // if any. The first call only takes the text. `changed`: the text is
    // known to have changed (its version moved), so a long text with the
    // same size and ends counts as replaced whole, not as unchanged.
    std::optional<TextChange> take(std::string_view text, bool changed = false);
    // Takes `text` as the new state without comparing: it is the old one
    // after edits that added `characters` characters (fewer when negative),
    // already told.
    void follow(std::string_view text, long characters);

    bool taken() const { return taken_; }
    long characters() const { return characters_; }

  private:
    void keep(std::string_view text, long characters);

    bool taken_ = false;
    std::size_t size_ = 0;
    long characters_ = 0;
    std::string whole_;  // when size_ <= kWholeLimit
    std::string head_;   // otherwise
    std::string tail_;
};

}  // namespace hashgen::accessibility
