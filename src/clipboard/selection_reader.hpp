#pragma once

// Reads another program's CLIPBOARD text (ICCCM requestor): asks for
// UTF8_STRING, then STRING (Latin-1, converted), and takes large texts in
// pieces (INCR). One read at a time, abandoned when the owner stalls or at
// its deadline.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "clipboard/x11_connection.hpp"

union _XEvent;

namespace hashgen {

class SelectionReader {
  public:
    using Clock = std::chrono::steady_clock;
    // A larger text fails: the owner may be sending without end.
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    explicit SelectionReader(X11Connection& connection) : x_(connection) {}

    enum class Step { NotOurs, Progressed, Ended };

    // Starts reading `selection`'s owner's text; `id` comes back with the
    // result. The read fails once the owner has sent nothing for stall_limit,
    // and at the deadline.
    void start(std::uint64_t id, XId selection, Clock::duration stall_limit,
               Clock::time_point deadline);
    bool active() const { return state_ != State::Idle; }
    std::uint64_t id() const { return id_; }

    // Handles the event if it belongs to the read. Ended: its result is in take_result().
    Step handle(const _XEvent& event);
    // Ends the read if the owner stalled or its deadline has passed; true if it ended.
    bool expire(Clock::time_point now);
    std::optional<Clock::time_point> deadline() const;

    // The text of the read that ended last (nullopt: it failed), leaving the reader idle.
    std::optional<std::string> take_result();

  private:
    enum class State { Idle, Converting, Pieces, Done };

    void request(XId target);
    bool on_notify(const _XEvent& event);
    bool on_piece();
    bool finish(std::optional<std::string> result);
    // Appends our property's 8-bit data to `data` and deletes it; false when
    // it is missing, not 8-bit or would make `data` too large.
    bool take_property(XId& type, std::string& data);
    std::optional<std::string> as_utf8(XId type, std::string data) const;

    X11Connection& x_;
    State state_ = State::Idle;
    std::uint64_t id_ = 0;
    XId selection_ = 0;
    XId target_ = 0;
    XId time_ = 0;
    XId pieces_type_ = 0;
    std::size_t announced_ = 0;  // the size an INCR owner announced
    Clock::duration stall_limit_{};
    Clock::time_point stalled_at_;  // the read fails then unless the owner sends more
    Clock::time_point deadline_;
    std::string received_;
    std::optional<std::string> result_;
};

}  // namespace hashgen
