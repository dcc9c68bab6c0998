#include "clipboard/clipboard_service.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace hashgen {

ClipboardService::ClipboardService(std::unique_ptr<X11Connection> connection,
                                   std::chrono::milliseconds manager_wait)
    : x_(std::move(connection)), manager_wait_(manager_wait), server_(*x_), reader_(*x_) {}

void ClipboardService::run(ClipboardHandoff& handoff) {
    Display* display = x_->display();
    for (;;) {
        while (!x_->lost() && XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            guarded([&] { on_event(event, handoff); }, handoff);
        }
        if (x_->lost()) {
            serve_without_connection(handoff);
            return;
        }
        const auto now = Clock::now();
        server_.drop_stalled(now);
        if (reader_.expire(now)) {
            handoff.answer({reader_.id(), false, reader_.take_result()});
        }
        if (save_deadline_ && now >= *save_deadline_) {
            save_deadline_.reset();  // the manager did not answer in time
        }
        if (stopping_ && !save_deadline_) {
            return;
        }

        // Sends what the steps above asked for and takes in what came
        // meanwhile. Events read into Xlib's queue leave nothing to read on
        // the socket: sleeping then would hold them until the next deadline.
        if (XPending(display) > 0 || x_->lost()) {
            continue;
        }
        int timeout_ms = -1;
        if (const auto due = next_deadline()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
            timeout_ms =
                static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        std::array<pollfd, 2> fds{pollfd{x_->fd(), POLLIN, 0},
                                  pollfd{handoff.wake_fd(), POLLIN, 0}};
        poll(fds.data(), fds.size(), timeout_ms);
        if ((fds[1].revents & POLLIN) != 0 && !stopping_) {
            while (std::optional<ClipboardRequest> request = handoff.take_request()) {
                bool shutdown = false;
                const std::uint64_t id = request->id;
                guarded([&] { shutdown = on_request(std::move(*request), handoff); }, handoff, id);
                if (shutdown) {
                    break;
                }
            }
        }
    }
}

// Running out of memory fails the request or the read at hand; the thread
// goes on serving.
template <typename Step>
void ClipboardService::guarded(Step step, ClipboardHandoff& handoff, std::uint64_t request_id) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        if (reader_.active()) {
            reader_.abandon();
            handoff.answer({reader_.id(), false, reader_.take_result()});
        }
        if (request_id != 0) {
            handoff.answer({request_id, false, std::nullopt});
        }
    }
}

// The X server went away or closed our connection: the read under way and
// every request from now on fail at once, until the shutdown.
void ClipboardService::serve_without_connection(ClipboardHandoff& handoff) {
    if (reader_.active()) {
        reader_.abandon();
        handoff.answer({reader_.id(), false, reader_.take_result()});
    }
    x_->close();
    if (stopping_) {
        return;
    }
    for (;;) {
        pollfd wake{handoff.wake_fd(), POLLIN, 0};
        poll(&wake, 1, -1);
        while (std::optional<ClipboardRequest> request = handoff.take_request()) {
            if (request->kind == ClipboardRequest::Kind::Shutdown) {
                return;
            }
            handoff.answer({request->id, false, std::nullopt});
        }
    }
}

bool ClipboardService::on_request(ClipboardRequest request, ClipboardHandoff& handoff) {
    switch (request.kind) {
        case ClipboardRequest::Kind::Put: {
            const XId selection = selection_atom(request.selection);
            // Freed once the requester has its answer: freeing a large text
            // takes milliseconds it need not wait for.
            const std::shared_ptr<const std::string> given_up = server_.text(selection);
            bool ok = true;
            if (request.selection == ClipboardRequest::Selection::Primary && request.text.empty()) {
                server_.release(selection, x_->server_time());  // nothing is selected
            } else {
                ok = server_.own(selection, std::move(request.text), x_->server_time());
            }
            handoff.answer({request.id, ok, std::nullopt});
            return false;
        }
        case ClipboardRequest::Kind::Get:
            start_read(request, handoff);
            return false;
        case ClipboardRequest::Kind::Shutdown:
            stopping_ = true;
            if (ask_manager_to_save()) {
                save_deadline_ = Clock::now() + manager_wait_;
            }
            return true;
    }
    return false;
}

XId ClipboardService::selection_atom(ClipboardRequest::Selection selection) const {
    return selection == ClipboardRequest::Selection::Primary ? x_->atoms().primary
                                                             : x_->atoms().clipboard;
}

void ClipboardService::start_read(const ClipboardRequest& request, ClipboardHandoff& handoff) {
    const XId selection = selection_atom(request.selection);
    const XId owner = XGetSelectionOwner(x_->display(), selection);
    if (owner == None) {
        handoff.answer({request.id, false, std::nullopt});
    } else if (owner == x_->window()) {
        // Our own text: no need to ask ourselves through the server.
        const std::shared_ptr<const std::string> text = server_.text(selection);
        handoff.answer({request.id, text != nullptr,
                        text != nullptr ? std::optional<std::string>(*text) : std::nullopt});
    } else {
        // A read still running was given up by its requester.
        reader_.start(request.id, selection, request.stall_limit, request.deadline);
    }
}

void ClipboardService::on_event(const XEvent& event, ClipboardHandoff& handoff) {
    if (server_.handle(event)) {
        return;
    }
    switch (reader_.handle(event)) {
        case SelectionReader::Step::NotOurs:
            break;
        case SelectionReader::Step::Progressed:
            handoff.progress(reader_.id());
            return;
        case SelectionReader::Step::Ended: {
            std::optional<std::string> text = reader_.take_result();
            const bool ok = text.has_value();
            handoff.answer({reader_.id(), ok, std::move(text)});
            return;
        }
    }
    if (save_deadline_ && event.type == SelectionNotify &&
        event.xselection.requestor == x_->window() &&
        event.xselection.selection == x_->atoms().clipboard_manager &&
        event.xselection.target == x_->atoms().save_targets) {
        save_deadline_.reset();  // saved, or refused: either way we are done
    }
}

// The clipboard manager convention (freedesktop.org): convert
// CLIPBOARD_MANAGER to SAVE_TARGETS with a property that lists the targets
// to keep; the manager then reads them from us while we still serve.
bool ClipboardService::ask_manager_to_save() {
    Display* display = x_->display();
    const SelectionAtoms& atoms = x_->atoms();
    if (server_.text(atoms.clipboard) == nullptr ||
        XGetSelectionOwner(display, atoms.clipboard) != x_->window() ||
        XGetSelectionOwner(display, atoms.clipboard_manager) == None) {
        return false;
    }
    const Atom saved = atoms.utf8_string;
    XChangeProperty(display, x_->window(), atoms.saved_targets, atoms.atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&saved), 1);
    XConvertSelection(display, atoms.clipboard_manager, atoms.save_targets, atoms.saved_targets,
                      x_->window(), x_->server_time());
    XFlush(display);
    return true;
}

std::optional<ClipboardService::Clock::time_point> ClipboardService::next_deadline() const {
    std::optional<Clock::time_point> next = save_deadline_;
    for (const auto& due : {server_.next_deadline(), reader_.deadline()}) {
        if (due && (!next || *due < *next)) {
            next = due;
        }
    }
    return next;
}

}  // namespace hashgen
