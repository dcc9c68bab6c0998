/*
 * Runs one selection read at a time over the shared X connection. start resets a TextTransfer and
 * carries out its first instruction. handle accepts only the SelectionNotify or PropertyNotify
 * event that the transfer is waiting for. carry_out keeps executing the transfer's instructions
 * until it must wait for the owner or is done, and read_property feeds the property's value to the
 * transfer before deleting the property. end_read stores the result and decides whether the
 * property atom returns to the free list; timeouts happen only when the caller calls expire.
 */
#include "clipboard/selection_reader.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace hashgen {

namespace {

// Properties are read 4 MiB (in 32-bit units) per request.
constexpr long kReadUnits = 1L << 20;

// Lets unique_ptr free the buffer XGetWindowProperty allocated, whichever way a loop pass ends.
struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

}  // namespace

SelectionReader::SelectionReader(X11Connection& connection)
    : x_(connection),
      transfer_(
          {connection.atoms().utf8_string, connection.atoms().string, connection.atoms().incr}) {}

void SelectionReader::start(std::uint64_t id, XId selection, Clock::duration stall_limit,
                            Clock::time_point deadline) {
    abandon();  // its requester has stopped waiting
    // Discards any unclaimed earlier result, so that after this read take_result can only return
    // this read's text.
    take_result();
    id_ = id;
    selection_ = selection;
    stall_limit_ = stall_limit;
    // The stall clock starts now, and handle pushes it forward with each event that makes
    // progress.
    stalled_at_ = Clock::now() + stall_limit;
    deadline_ = deadline;
    // Used as the conversion's timestamp; handle ignores SelectionNotify replies stamped earlier
    // than this.
    time_ = x_.server_time();
    property_ = take_property();
    refused_ = false;
    active_ = true;
    carry_out(transfer_.start());
}

XId SelectionReader::take_property() {
    if (!free_properties_.empty()) {
        const XId property = free_properties_.back();
        free_properties_.pop_back();
        return property;
    }
    // A new atom is interned only when no released property is free, numbered in order of
    // creation: _0, _1 and so on.
    const std::string name = "HASHGEN_SELECTION_" + std::to_string(properties_made_++);
    return x_.atom(name.c_str());
}

SelectionReader::Step SelectionReader::handle(const XEvent& event) {
    if (!active_) {
        return Step::NotOurs;
    }
    // An event counts only if it answers what the transfer is waiting for right now; anything
    // else, including a late reply to an abandoned read, is left to other handlers.
    const TextTransfer::Next waiting = transfer_.next();
    TextTransfer::Next next = waiting;
    if (waiting == TextTransfer::Next::Convert && event.type == SelectionNotify &&
        event.xselection.requestor == x_.window() && event.xselection.selection == selection_ &&
        event.xselection.target == transfer_.target() &&
        (event.xselection.property == property_ || event.xselection.property == None) &&
        not_before(event.xselection.time, time_)) {
        // A reply with property None means the owner refused the target; the transfer then retries
        // as STRING or ends.
        refused_ = event.xselection.property == None;
        next = transfer_.on_notify(!refused_);
    } else if (waiting == TextTransfer::Next::WaitForPiece && event.type == PropertyNotify &&
               event.xproperty.window == x_.window() && event.xproperty.atom == property_ &&
               event.xproperty.state == PropertyNewValue) {
        next = transfer_.on_new_piece();
    } else {
        return Step::NotOurs;
    }
    carry_out(next);
    if (!active_) {
        return Step::Ended;
    }
    // Only an event that was ours and left the read running pushes the stall limit forward.
    stalled_at_ = Clock::now() + stall_limit_;
    return Step::Progressed;
}

void SelectionReader::carry_out(TextTransfer::Next next) {
    for (;;) {
        switch (next) {
            case TextTransfer::Next::Convert:
                // The request names this read's own property and start time; the answer arrives
                // later as a SelectionNotify in handle.
                XConvertSelection(x_.display(), selection_, transfer_.target(), property_,
                                  x_.window(), time_);
                XFlush(x_.display());
                return;
            case TextTransfer::Next::ReadProperty:
                // Reading can lead straight to another instruction, such as Done for a small
                // reply, so the loop carries on instead of returning.
                next = read_property();
                break;
            case TextTransfer::Next::WaitForPiece:
                return;
            case TextTransfer::Next::Done:
                end_read();
                return;
        }
    }
}

TextTransfer::Next SelectionReader::read_property() {
    Display* display = x_.display();
    TextTransfer::Next next = TextTransfer::Next::ReadProperty;
    // Offsets count 32-bit units, so each pass asks for the next 4 MiB for as long as the transfer
    // keeps asking to read.
    for (long offset = 0; next == TextTransfer::Next::ReadProperty; offset += kReadUnits) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long bytes_after = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display, x_.window(), property_, offset, kReadUnits, False,
                               AnyPropertyType, &type, &format, &count, &bytes_after, &data);
        const std::unique_ptr<unsigned char, XFreeDeleter> value(data);
        // A failed read or a lost connection ends the transfer without text.
        if (status != Success || x_.lost()) {
            next = transfer_.fail();
            break;
        }
        // The part is marked last when the server reports no bytes after it.
        PropertyChunk chunk{type, format, {}, bytes_after == 0};
        std::string items;  // Xlib hands 32-bit items as longs
        if (value != nullptr && format == 32) {
            try {
                // Packs the items into 4 bytes each. With 8-byte longs, 3 items arrive in 24 bytes
                // and become 12 bytes here.
                items.resize(count * sizeof(std::uint32_t));
            } catch (const std::bad_alloc&) {
                next = transfer_.fail();
                break;
            }
            const auto* longs = reinterpret_cast<const unsigned long*>(value.get());
            for (unsigned long i = 0; i < count; ++i) {
                const auto item = static_cast<std::uint32_t>(longs[i]);
                std::memcpy(items.data() + i * sizeof item, &item, sizeof item);
            }
            // chunk.data points into items, which lives until the end of this pass, after
            // on_property has used it.
            chunk.data = items;
        } else if (value != nullptr && (format == 8 || format == 16)) {
            chunk.data = {reinterpret_cast<const char*>(value.get()),
                          count * static_cast<unsigned long>(format / 8)};
        }
        next = transfer_.on_property(chunk);
    }
    // Taking the value away asks an INCR owner for the next piece.
    XDeleteProperty(display, x_.window(), property_);
    XFlush(display);
    return next;
}

void SelectionReader::end_read() {
    result_ = transfer_.take_result();
    // A property the owner may still write to is not used again.
    const bool clean = result_.has_value() || refused_;
    // A read that produced text, or one the owner refused without writing, leaves nothing pending
    // in the property, so the atom can serve a later read.
    if (clean) {
        try {
            // If the free list cannot grow, the atom is simply dropped, and a later read interns a
            // new one.
            free_properties_.push_back(property_);
        } catch (const std::bad_alloc&) {
        }
    } else if (!x_.lost()) {
        // Otherwise the property is emptied and its atom is never reused, so a late write by the
        // owner cannot reach a later read.
        XDeleteProperty(x_.display(), x_.window(), property_);
        XFlush(x_.display());
    }
    active_ = false;
}

bool SelectionReader::expire(Clock::time_point now) {
    const std::optional<Clock::time_point> due = deadline();
    // When the reader is idle, or the earlier limit has not yet come, the read keeps running.
    if (!due || now < *due) {
        return false;
    }
    abandon();
    return true;
}

void SelectionReader::abandon() {
    if (active_) {
        // fail puts the transfer in Done with no text, so end_read stores nullopt.
        transfer_.fail();
        end_read();
    }
}

std::optional<SelectionReader::Clock::time_point> SelectionReader::deadline() const {
    if (!active_) {
        return std::nullopt;
    }
    // Whichever limit comes first applies: a stall point 2 s away and a deadline 5 s away give 2
    // s.
    return std::min(stalled_at_, deadline_);
}

std::optional<std::string> SelectionReader::take_result() {
    // Leaves nullopt behind, so each result is handed out once.
    return std::exchange(result_, std::nullopt);
}

}  // namespace hashgen
