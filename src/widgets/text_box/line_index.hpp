#pragma once

// Where each line of a text starts (after each line feed), kept up to date
// edit by edit: an edit looks only at the bytes it removed and inserted and
// moves the offsets of the lines after it, never reading the rest of the
// text again.

#include <cstddef>
#include <string_view>
#include <vector>

namespace hashgen {

class LineIndex {
  public:
    LineIndex() = default;
    explicit LineIndex(std::string_view text) { rebuild(text); }

    void rebuild(std::string_view text);
    // [at, at + removed.size()) of the old text gave way to `inserted`.
    void edit(std::size_t at, std::string_view removed, std::string_view inserted);

    std::size_t count() const { return starts_.size(); }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // The line holding byte offset `at`.
    std::size_t line_of(std::size_t at) const;
    const std::vector<std::size_t>& starts() const { return starts_; }

  private:
    std::vector<std::size_t> starts_{0};
};

}  // namespace hashgen
