#pragma once

// Reads another program's selection (CLIPBOARD or PRIMARY) on our
// connection: carries out what a TextTransfer asks for. One read at a time,
// abandoned when the owner stalls or at its deadline.
//
// Each read has a property of its own: an owner that answers a read after
// it was given up writes to that read's property, which no later read
// uses. Properties of reads that ended cleanly are used again.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/text_transfer.hpp"
#include "clipboard/x11_connection.hpp"

union _XEvent;

namespace hashgen {

class SelectionReader {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SelectionReader(X11Connection& connection);

    enum class Step { NotOurs, Progressed, Ended };

    // Starts reading `selection`'s owner's text; `id` comes back with the
    // result. The read fails once the owner has sent nothing for stall_limit,
    // and at the deadline. A read still running is given up.
    void start(std::uint64_t id, XId selection, Clock::duration stall_limit,
               Clock::time_point deadline);
    bool active() const { return active_; }
    std::uint64_t id() const { return id_; }

    // Handles the event if it belongs to the read. Ended: its result is in take_result().
    Step handle(const _XEvent& event);
    // Ends the read if the owner stalled or its deadline has passed; true if it ended.
    bool expire(Clock::time_point now);
    // Ends the read under way, if any, without a text.
    void abandon();
    std::optional<Clock::time_point> deadline() const;

    // The text of the read that ended last (nullopt: it failed), leaving the reader idle.
    std::optional<std::string> take_result();

  private:
    // Does what the transfer asks until it waits for the owner or is done.
    void carry_out(TextTransfer::Next next);
    // Reads the property's value into the transfer, then deletes it.
    TextTransfer::Next read_property();
    void end_read();
    XId take_property();

    X11Connection& x_;
    TextTransfer transfer_;
    bool active_ = false;
    std::optional<std::string> result_;  // of the read that ended last
    std::uint64_t id_ = 0;
    XId selection_ = 0;
    XId time_ = 0;
    XId property_ = 0;      // this read's
    bool refused_ = false;  // the owner wrote nothing to it
    Clock::duration stall_limit_{};
    Clock::time_point stalled_at_;  // the read fails then unless the owner sends more
    Clock::time_point deadline_;
    std::vector<XId> free_properties_;
    std::uint64_t properties_made_ = 0;
};

}  // namespace hashgen
