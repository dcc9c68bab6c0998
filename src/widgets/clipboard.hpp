#pragma once

// The system clipboard (and the X PRIMARY selection) as the widgets and
// screens see them, behind a small interface so tests can swap it for a fake.

#include <optional>
#include <string>
#include <string_view>

namespace hashgen {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts plain text on the system clipboard; false when that failed.
    virtual bool put_text(std::string_view text) = 0;
    // The clipboard's plain text, or nullopt when it holds no text or cannot be read.
    virtual std::optional<std::string> get_text() = 0;
    // Offers `text` as the X PRIMARY selection (what is selected), as desktop
    // programs do; an empty text gives it up (nothing is selected). False
    // when that failed.
    virtual bool put_primary(std::string_view text) {
        (void)text;
        return false;
    }
    // The PRIMARY selection's text, for a middle-click paste; nullopt when none.
    virtual std::optional<std::string> get_primary() { return std::nullopt; }
};

}  // namespace hashgen
