#pragma once

// The clipboard thread's work on its own X connection: serves our texts
// (CLIPBOARD and PRIMARY) to other programs, reads theirs for the UI
// thread's requests and, when asked to shut down, hands the CLIPBOARD text
// to a clipboard manager (PRIMARY ends with the program, as on every
// desktop). Never waits on anything without a deadline.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "clipboard/clipboard_handoff.hpp"
#include "clipboard/selection_reader.hpp"
#include "clipboard/selection_server.hpp"
#include "clipboard/x11_connection.hpp"

union _XEvent;

namespace hashgen {

class ClipboardService {
  public:
    using Clock = std::chrono::steady_clock;

    ClipboardService(std::unique_ptr<X11Connection> connection,
                     std::chrono::milliseconds manager_wait);

    // Answers the handoff's requests until a Shutdown request has been dealt with.
    void run(ClipboardHandoff& handoff);

  private:
    // Returns true when the loop should end.
    bool on_request(ClipboardRequest request, ClipboardHandoff& handoff);
    void on_event(const _XEvent& event, ClipboardHandoff& handoff);
    XId selection_atom(ClipboardRequest::Selection selection) const;
    void start_read(const ClipboardRequest& request, ClipboardHandoff& handoff);
    template <typename Step>
    void guarded(Step step, ClipboardHandoff& handoff, std::uint64_t request_id = 0);
    void serve_without_connection(ClipboardHandoff& handoff);
    bool ask_manager_to_save();
    std::optional<Clock::time_point> next_deadline() const;

    std::unique_ptr<X11Connection> x_;
    std::chrono::milliseconds manager_wait_;
    SelectionServer server_;
    SelectionReader reader_;
    bool stopping_ = false;
    std::optional<Clock::time_point> save_deadline_;  // while a manager saves the text
};

}  // namespace hashgen
