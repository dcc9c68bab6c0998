#pragma once

// Owns the CLIPBOARD selection with a text and answers other programs'
// requests for it (ICCCM): TARGETS, TIMESTAMP, UTF8_STRING, STRING (only a
// text that fits Latin-1) and TEXT; MULTIPLE and everything else is refused.
// A text larger than one request goes in pieces (INCR), each written when
// the requestor has taken the one before.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clipboard/x11_connection.hpp"

union _XEvent;

namespace hashgen {

class SelectionServer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SelectionServer(X11Connection& connection) : x_(connection) {}

    // Takes the clipboard with `text` at server time `time`; false when the
    // server did not make us the owner.
    bool own(std::string text, XId time);
    // The text while we own the clipboard.
    const std::string* text() const { return text_.get(); }

    // Handles the event if it concerns our selection or a transfer of ours.
    bool handle(const _XEvent& event);
    // Gives up transfers whose requestor has stopped taking pieces.
    void drop_stalled(Clock::time_point now);
    std::optional<Clock::time_point> next_deadline() const;

  private:
    struct Transfer {
        std::shared_ptr<const std::string> data;
        XId type = 0;
        std::size_t sent = 0;
        Clock::time_point deadline;
    };
    using TransferKey = std::pair<XId, XId>;  // requestor window, property

    void answer_request(const _XEvent& event);
    bool write_reply(XId requestor, XId property, XId target);
    void send_data(XId requestor, XId property, XId type, std::shared_ptr<const std::string> data);
    void continue_transfer(TransferKey key);
    // Stops the PropertyNotify events of a requestor's window once no
    // transfer of ours uses it any more.
    void stop_watching_if_unused(XId requestor);

    X11Connection& x_;
    std::shared_ptr<const std::string> text_;
    XId owned_since_ = 0;
    std::map<TransferKey, Transfer> transfers_;
};

}  // namespace hashgen
