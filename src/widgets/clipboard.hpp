#pragma once

// The system clipboard as the widgets and screens see it, behind a small
// interface so tests can swap it for a fake.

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
};

}  // namespace hashgen
