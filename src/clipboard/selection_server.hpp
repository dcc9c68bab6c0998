#pragma once

// Owns the CLIPBOARD and PRIMARY selections, each with a text of its own,
// and answers other programs' requests for them (ICCCM): TARGETS, TIMESTAMP,
// UTF8_STRING, STRING (only a text that fits Latin-1) and TEXT; MULTIPLE and
// everything else is refused. A text larger than one request goes in pieces
// (INCR), each written when the requestor has taken the one before. Taking,
// giving up or losing one selection leaves the other as it was.

#include <array>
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

    explicit SelectionServer(X11Connection& connection);

    // Takes `selection` (CLIPBOARD or PRIMARY) with `text` at server time
    // `time`; false when the server did not make us the owner.
    bool own(XId selection, std::string text, XId time);
    // Gives `selection` up at server time `time` if we own it.
    void release(XId selection, XId time);
    // The text while we own `selection`.
    std::shared_ptr<const std::string> text(XId selection) const;

    // Handles the event if it concerns one of our selections or a transfer of ours.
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
    // What we offer as one selection.
    struct Offer {
        XId selection = 0;
        std::shared_ptr<const std::string> text;  // null: not ours
        XId owned_since = 0;
    };

    // offers_.size() when `selection` is none of ours.
    std::size_t index_of(XId selection) const;
    Offer* offer(XId selection);  // nullptr: none of ours
    void answer_request(const _XEvent& event, const Offer& offer);
    bool write_reply(XId requestor, XId property, XId target, const Offer& offer);
    void send_data(XId requestor, XId property, XId type, std::shared_ptr<const std::string> data);
    void continue_transfer(TransferKey key);
    // Stops the PropertyNotify events of a requestor's window once no
    // transfer of ours uses it any more.
    void stop_watching_if_unused(XId requestor);

    X11Connection& x_;
    std::array<Offer, 2> offers_;  // CLIPBOARD, PRIMARY
    std::map<TransferKey, Transfer> transfers_;
};

}  // namespace hashgen
