#pragma once

// Where each line of a text starts (after each line feed), kept up to date
// edit by edit: an edit looks only at the bytes it removed and inserted and
// moves the lines after it, never reading the rest of the text again. The
// starts are kept in blocks (shifted_blocks.hpp): the move costs a number
// per block of a few thousand lines, not one per line.

#include <cstddef>
#include <string_view>
#include <vector>

#include "widgets/text_box/shifted_blocks.hpp"

namespace hashgen {

class LineIndex {
  public:
    // Tests take small blocks, to have many block boundaries.
    explicit LineIndex(std::size_t block_lines = Offsets::kBlockItems);
    explicit LineIndex(std::string_view text, std::size_t block_lines = Offsets::kBlockItems);

    void rebuild(std::string_view text);
    // [at, at + removed.size()) of the old text gave way to `inserted`.
    void edit(std::size_t at, std::string_view removed, std::string_view inserted);

    std::size_t count() const { return starts_.size(); }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // The line holding byte offset `at`.
    std::size_t line_of(std::size_t at) const;
    // All the starts, copied (a list as long as the text's lines).
    std::vector<std::size_t> starts() const;

  private:
    std::size_t block_lines_;
    Offsets starts_;
};

}  // namespace hashgen
