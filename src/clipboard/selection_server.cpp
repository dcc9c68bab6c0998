/*
 * Serves text for the two selections this program can own. own and release change ownership and
 * the held text. handle routes SelectionRequest, SelectionClear and PropertyNotify events, and
 * answer_request writes a reply through write_reply before sending SelectionNotify. Texts that fit
 * in one piece are written at once; larger ones become INCR transfers, kept in transfers_ by
 * requestor window and property and advanced each time the requestor deletes the property.
 * Transfers hold their own shared_ptr to the text, so a later own or release does not cut them
 * short; drop_stalled and next_deadline let the caller time out idle requestors.
 */
#include "clipboard/selection_server.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "clipboard/latin1_text.hpp"

namespace hashgen {

namespace {

// A requestor that stops taking pieces for this long is given up.
constexpr std::chrono::seconds kStallLimit{2};

// elements counts items of the given format, not bytes; for example, 5 atoms of format 32.
void change_property(Display* display, XId window, XId property, XId type, int format,
                     const void* data, std::size_t elements) {
    XChangeProperty(display, window, property, type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), static_cast<int>(elements));
}

}  // namespace

SelectionServer::SelectionServer(X11Connection& connection)
    : x_(connection),
      offers_{Offer{connection.atoms().clipboard, {}, 0},
              Offer{connection.atoms().primary, {}, 0}} {}

std::size_t SelectionServer::index_of(XId selection) const {
    std::size_t i = 0;
    // Linear search over the two offers: PRIMARY gives 1, and an unknown atom gives 2, the array's
    // size.
    while (i < offers_.size() && offers_[i].selection != selection) {
        ++i;
    }
    return i;
}

SelectionServer::Offer* SelectionServer::offer(XId selection) {
    const std::size_t i = index_of(selection);
    return i < offers_.size() ? &offers_[i] : nullptr;
}

std::shared_ptr<const std::string> SelectionServer::text(XId selection) const {
    const std::size_t i = index_of(selection);
    return i < offers_.size() ? offers_[i].text : nullptr;
}

bool SelectionServer::own(XId selection, std::string text, XId time) {
    Offer* held = offer(selection);
    if (held == nullptr) {
        return false;
    }
    Display* display = x_.display();
    XSetSelectionOwner(display, selection, x_.window(), time);
    // The server can ignore the request, for example when the time is older than the last change
    // of owner, so ownership is read back before the text is stored.
    if (XGetSelectionOwner(display, selection) != x_.window()) {
        return false;
    }
    // A fresh shared string, so transfers still sending the previous text keep their copy alive.
    held->text = std::make_shared<const std::string>(std::move(text));
    held->owned_since = time;
    return true;
}

void SelectionServer::release(XId selection, XId time) {
    Offer* held = offer(selection);
    if (held == nullptr || !held->text) {
        return;
    }
    // Another program that took the selection meanwhile keeps it.
    if (XGetSelectionOwner(x_.display(), selection) == x_.window()) {
        XSetSelectionOwner(x_.display(), selection, None, time);
        // Sent now, not with the thread's next request: once the caller has
        // its answer, other programs see the selection given up.
        XFlush(x_.display());
    }
    // The text is dropped even when another program already took the selection.
    held->text.reset();
    held->owned_since = time;
}

bool SelectionServer::handle(const XEvent& event) {
    switch (event.type) {
        case SelectionRequest: {
            const Offer* held = offer(event.xselectionrequest.selection);
            // Requests naming another owner window, or a selection outside the two offers, are
            // left to other handlers.
            if (event.xselectionrequest.owner != x_.window() || held == nullptr) {
                return false;
            }
            answer_request(event, *held);
            return true;
        }
        case SelectionClear: {
            Offer* held = offer(event.xselectionclear.selection);
            if (event.xselectionclear.window != x_.window() || held == nullptr) {
                return false;
            }
            // A clear from before our latest take is stale. Losing PRIMARY
            // is everyday (another program's text was selected).
            if (not_before(event.xselectionclear.time, held->owned_since)) {
                held->text.reset();
            }
            return true;
        }
        case PropertyNotify: {
            const TransferKey key{event.xproperty.window, event.xproperty.atom};
            // Only a deletion of a property with a transfer under way asks for the next piece;
            // PropertyNewValue events, which our own writes also cause, are ignored.
            if (event.xproperty.state != PropertyDelete || !transfers_.contains(key)) {
                return false;
            }
            continue_transfer(key);
            return true;
        }
        default:
            return false;
    }
}

void SelectionServer::answer_request(const XEvent& event, const Offer& offer) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Clients older than ICCCM name no property: use the target's name.
    const XId property = request.property != None ? request.property : request.target;
    // A request stamped before our latest take concerns an earlier owner, so it is refused, as is
    // a request for a selection we no longer hold.
    const bool current = offer.text && not_before(request.time, offer.owned_since);
    bool written = false;
    try {
        // When current is false, write_reply is skipped, so nothing is written for a stale
        // request.
        written = current && write_reply(request.requestor, property, request.target, offer);
    } catch (const std::bad_alloc&) {
        // No memory for a Latin-1 copy or the transfer's record: refused.
    }

    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = x_.display();
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // A reply naming None tells the requestor the conversion was refused.
    reply.xselection.property = written ? property : None;
    reply.xselection.time = request.time;
    // With an empty event mask, the event goes to the client that created the requestor window.
    XSendEvent(x_.display(), request.requestor, False, NoEventMask, &reply);
}

bool SelectionServer::write_reply(XId requestor, XId property, XId target, const Offer& offer) {
    const SelectionAtoms& atoms = x_.atoms();
    Display* display = x_.display();
    if (target == atoms.targets) {
        // The targets on offer; MULTIPLE is left out because it is refused.
        const std::array<Atom, 5> targets{atoms.targets, atoms.timestamp, atoms.utf8_string,
                                          atoms.string, atoms.text};
        change_property(display, requestor, property, atoms.atom, 32, targets.data(),
                        targets.size());
        return true;
    }
    if (target == atoms.timestamp) {
        // Xlib takes format-32 data as longs, so the time is widened to long.
        const long time = static_cast<long>(offer.owned_since);
        change_property(display, requestor, property, atoms.integer, 32, &time, 1);
        return true;
    }
    if (target == atoms.utf8_string) {
        send_data(requestor, property, atoms.utf8_string, offer.text);
        return true;
    }
    if (target == atoms.string || target == atoms.text) {
        // TEXT lets the owner choose: Latin-1 where it fits, UTF-8 otherwise.
        if (std::optional<std::string> latin1 = utf8_to_latin1(*offer.text)) {
            send_data(requestor, property, atoms.string,
                      std::make_shared<const std::string>(std::move(*latin1)));
            return true;
        }
        // Only TEXT falls back to UTF-8; STRING is refused for text beyond U+00FF.
        if (target == atoms.text) {
            send_data(requestor, property, atoms.utf8_string, offer.text);
            return true;
        }
    }
    return false;  // MULTIPLE, STRING beyond Latin-1 and unknown targets
}

void SelectionServer::send_data(XId requestor, XId property, XId type,
                                std::shared_ptr<const std::string> data) {
    Display* display = x_.display();
    // A text up to one piece is written whole, with no transfer record.
    if (data->size() <= x_.piece_bytes()) {
        change_property(display, requestor, property, type, 8, data->data(), data->size());
        return;
    }
    // INCR: announce the size, then write a piece each time the requestor
    // deletes the property; an empty piece ends the transfer.
    XSelectInput(display, requestor, PropertyChangeMask);
    // The announced size is capped at 0x7fffffff to fit a positive 32-bit item; a larger text is
    // still sent in full.
    const long size = static_cast<long>(std::min<std::size_t>(data->size(), 0x7fffffff));
    change_property(display, requestor, property, x_.atoms().incr, 32, &size, 1);
    // A second request for the same window and property replaces the earlier transfer.
    transfers_[{requestor, property}] =
        Transfer{std::move(data), type, 0, Clock::now() + kStallLimit};
}

void SelectionServer::continue_transfer(TransferKey key) {
    Transfer& transfer = transfers_.at(key);
    // The piece is what remains, up to piece_bytes. A 2500-byte text with 1000-byte pieces goes as
    // 1000, 1000, 500, then 0.
    const std::size_t piece = std::min(x_.piece_bytes(), transfer.data->size() - transfer.sent);
    change_property(x_.display(), key.first, key.second, transfer.type, 8,
                    transfer.data->data() + transfer.sent, piece);
    // The zero-length write above is the closing empty piece, after which the record is dropped.
    if (piece == 0) {
        transfers_.erase(key);
        stop_watching_if_unused(key.first);
        return;
    }
    transfer.sent += piece;
    // Each piece the requestor takes restarts the stall limit.
    transfer.deadline = Clock::now() + kStallLimit;
}

void SelectionServer::stop_watching_if_unused(XId requestor) {
    // The requestor's window may serve other transfers of ours.
    const bool window_in_use =
        std::any_of(transfers_.begin(), transfers_.end(),
                    [&](const auto& t) { return t.first.first == requestor; });
    if (!window_in_use) {
        XSelectInput(x_.display(), requestor, NoEventMask);
    }
}

void SelectionServer::drop_stalled(Clock::time_point now) {
    std::vector<XId> requestors;
    std::erase_if(transfers_, [&](const auto& t) {
        // Transfers whose deadline is now or earlier are removed; their windows are collected and
        // checked after erasing, when transfers_ no longer holds them.
        if (t.second.deadline > now) {
            return false;
        }
        requestors.push_back(t.first.first);
        return true;
    });
    for (const XId requestor : requestors) {
        stop_watching_if_unused(requestor);
    }
}

std::optional<SelectionServer::Clock::time_point> SelectionServer::next_deadline() const {
    std::optional<Clock::time_point> next;
    for (const auto& [key, transfer] : transfers_) {
        // The earliest deadline of all transfers; nullopt when none is under way.
        if (!next || transfer.deadline < *next) {
            next = transfer.deadline;
        }
    }
    return next;
}

}  // namespace hashgen
