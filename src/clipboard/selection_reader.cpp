#include "clipboard/selection_reader.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <utility>

#include "clipboard/latin1_text.hpp"

namespace hashgen {

namespace {

// Properties are read 4 MiB (in 32-bit units) per request.
constexpr long kReadUnits = 1L << 20;

}  // namespace

void SelectionReader::start(std::uint64_t id, XId selection, Clock::duration stall_limit,
                            Clock::time_point deadline) {
    id_ = id;
    selection_ = selection;
    stall_limit_ = stall_limit;
    stalled_at_ = Clock::now() + stall_limit;
    deadline_ = deadline;
    received_.clear();
    result_.reset();
    pieces_type_ = 0;
    announced_ = 0;
    time_ = x_.server_time();
    XDeleteProperty(x_.display(), x_.window(), x_.atoms().transfer);
    request(x_.atoms().utf8_string);
}

void SelectionReader::request(XId target) {
    target_ = target;
    state_ = State::Converting;
    XConvertSelection(x_.display(), selection_, target, x_.atoms().transfer, x_.window(), time_);
    XFlush(x_.display());
}

SelectionReader::Step SelectionReader::handle(const XEvent& event) {
    bool ended = false;
    if (state_ == State::Converting && event.type == SelectionNotify &&
        event.xselection.requestor == x_.window() && event.xselection.selection == selection_ &&
        event.xselection.target == target_ && not_before(event.xselection.time, time_)) {
        ended = on_notify(event);
    } else if (state_ == State::Pieces && event.type == PropertyNotify &&
               event.xproperty.window == x_.window() &&
               event.xproperty.atom == x_.atoms().transfer &&
               event.xproperty.state == PropertyNewValue) {
        ended = on_piece();
    } else {
        return Step::NotOurs;
    }
    if (ended) {
        return Step::Ended;
    }
    stalled_at_ = Clock::now() + stall_limit_;
    return Step::Progressed;
}

bool SelectionReader::on_notify(const XEvent& event) {
    const SelectionAtoms& atoms = x_.atoms();
    if (event.xselection.property == None) {
        if (target_ == atoms.utf8_string) {
            request(atoms.string);
            return false;
        }
        return finish(std::nullopt);  // no text on offer
    }
    XId type = 0;
    std::string data;
    const bool read = take_property(type, data);
    if (type == atoms.incr) {
        // Taking the announcement away asks for the first piece.
        state_ = State::Pieces;
        received_.reserve(std::min(announced_, kMaxBytes));
        XDeleteProperty(x_.display(), x_.window(), atoms.transfer);
        XFlush(x_.display());
        return false;
    }
    return finish(read ? as_utf8(type, std::move(data)) : std::nullopt);
}

bool SelectionReader::on_piece() {
    XId type = 0;
    const std::size_t before = received_.size();
    if (!take_property(type, received_)) {
        return finish(std::nullopt);
    }
    XFlush(x_.display());  // the deletion asks for the next piece
    if (received_.size() == before) {
        // An empty piece ends the transfer; it carries the type too.
        return finish(as_utf8(before == 0 ? type : pieces_type_, std::move(received_)));
    }
    pieces_type_ = type;
    return false;
}

bool SelectionReader::take_property(XId& type, std::string& data) {
    Display* display = x_.display();
    for (long offset = 0;;) {
        Atom actual_type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long bytes_after = 0;
        unsigned char* value = nullptr;
        const int status = XGetWindowProperty(display, x_.window(), x_.atoms().transfer, offset,
                                              kReadUnits, False, AnyPropertyType, &actual_type,
                                              &format, &count, &bytes_after, &value);
        if (status != Success) {
            return false;
        }
        type = actual_type;
        const bool bytes = format == 8 || (actual_type == x_.atoms().incr && format == 32);
        if (value != nullptr) {
            if (format == 32 && count > 0) {
                // INCR announces a lower bound of the size.
                announced_ =
                    static_cast<std::size_t>(*reinterpret_cast<const unsigned long*>(value));
            } else if (format == 8) {
                data.append(reinterpret_cast<const char*>(value), count);
            }
            XFree(value);
        }
        if (!bytes || bytes_after == 0 || data.size() > kMaxBytes) {
            XDeleteProperty(display, x_.window(), x_.atoms().transfer);
            return bytes && data.size() <= kMaxBytes;
        }
        offset += kReadUnits;
    }
}

std::optional<std::string> SelectionReader::as_utf8(XId type, std::string data) const {
    if (type == x_.atoms().utf8_string) {
        return data;
    }
    if (type == x_.atoms().string) {
        return latin1_to_utf8(data);
    }
    return std::nullopt;
}

bool SelectionReader::finish(std::optional<std::string> result) {
    result_ = std::move(result);
    std::string().swap(received_);  // a failed large read keeps no memory
    state_ = State::Done;
    return true;
}

bool SelectionReader::expire(Clock::time_point now) {
    const std::optional<Clock::time_point> due = deadline();
    if (!due || now < *due) {
        return false;
    }
    XDeleteProperty(x_.display(), x_.window(), x_.atoms().transfer);
    return finish(std::nullopt);
}

std::optional<SelectionReader::Clock::time_point> SelectionReader::deadline() const {
    if (state_ == State::Converting || state_ == State::Pieces) {
        return std::min(stalled_at_, deadline_);
    }
    return std::nullopt;
}

std::optional<std::string> SelectionReader::take_result() {
    state_ = State::Idle;
    return std::exchange(result_, std::nullopt);
}

}  // namespace hashgen
