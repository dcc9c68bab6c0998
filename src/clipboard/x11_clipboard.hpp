#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "clipboard/clipboard_handoff.hpp"

namespace hashgen {

class ClipboardService;

// The X clipboard (the CLIPBOARD selection, text only) and the PRIMARY
// selection (what is selected, pasted by a middle click), served from a
// thread with its own X connection: other programs are answered while the
// UI thread is busy or blocked in a dialog, and the UI thread waits for
// another program only while it keeps sending: at most timeouts.request
// without a new piece, and timeouts.transfer in all. The two selections are
// owned, lost and read each on its own.
class X11Clipboard {
  public:
    // display_name nullptr: $DISPLAY. Without a connection every put and get fails.
    explicit X11Clipboard(const char* display_name = nullptr, ClipboardTimeouts timeouts = {});
    // Offers the CLIPBOARD text to a clipboard manager (waiting at most
    // timeouts.manager), so that it outlives the program, then ends the
    // thread. PRIMARY is not handed over: it ends with the program.
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Owns the clipboard with this text; false when that failed.
    bool put_text(std::string_view text);
    // The owner's text, or nullopt when there is none or it cannot be read.
    std::optional<std::string> get_text();

    // Owns PRIMARY with this text; an empty text gives PRIMARY up (nothing
    // is selected). False when that failed.
    bool put_primary(std::string_view text);
    // PRIMARY's text, or nullopt when there is none or it cannot be read.
    std::optional<std::string> get_primary();

  private:
    using Selection = ClipboardRequest::Selection;

    bool put(Selection selection, std::string_view text);
    std::optional<std::string> get(Selection selection);
    ClipboardRequest request(ClipboardRequest::Kind kind,
                             Selection selection = Selection::Clipboard,
                             std::string text = {}) const;

    ClipboardTimeouts timeouts_;
    ClipboardHandoff handoff_;
    std::unique_ptr<ClipboardService> service_;  // used by thread_ only
    std::thread thread_;
};

}  // namespace hashgen
