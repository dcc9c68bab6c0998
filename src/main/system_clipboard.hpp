#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "clipboard/x11_clipboard.hpp"
#include "widgets/clipboard.hpp"

namespace hashgen {

// The X clipboard behind the interface the widgets and screens use.
class SystemClipboard final : public Clipboard {
  public:
    explicit SystemClipboard(X11Clipboard& x11) : x11_(x11) {}

    bool put_text(std::string_view text) override { return x11_.put_text(text); }
    std::optional<std::string> get_text() override { return x11_.get_text(); }

  private:
    X11Clipboard& x11_;
};

}  // namespace hashgen
