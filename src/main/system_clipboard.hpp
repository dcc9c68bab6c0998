#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "clipboard/x11_clipboard.hpp"
#include "widgets/clipboard.hpp"

namespace hashgen {

// The X clipboard and PRIMARY selection behind the interface the widgets and screens use.
class SystemClipboard final : public Clipboard {
  public:
    explicit SystemClipboard(X11Clipboard& x11) : x11_(x11) {}

    bool put_text(std::string_view text) override { return x11_.put_text(text); }
    std::optional<std::string> get_text() override { return x11_.get_text(); }
    bool put_primary(std::string_view text) override { return x11_.put_primary(text); }
    std::optional<std::string> get_primary() override { return x11_.get_primary(); }

  private:
    X11Clipboard& x11_;
};

}  // namespace hashgen
