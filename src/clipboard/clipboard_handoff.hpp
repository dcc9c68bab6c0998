#pragma once

// How the UI thread hands clipboard requests to the clipboard thread and
// waits for the answer while it makes progress. The clipboard thread sleeps
// in poll() on its X connection and on wake_fd(), which a request makes readable.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace hashgen {

// Every wait of the clipboard has an end.
struct ClipboardTimeouts {
    // A put or get fails once the other program has sent nothing new for
    // this long: it does not answer, or stalls between pieces.
    std::chrono::milliseconds request{2000};
    // A transfer that keeps making progress still ends by then.
    std::chrono::milliseconds transfer{60000};
    // How long a clipboard manager gets to take the text at shutdown.
    std::chrono::milliseconds manager{1000};
};

struct ClipboardRequest {
    enum class Kind { Put, Get, Shutdown };
    // CLIPBOARD: what was copied (Ctrl+C / Ctrl+V). PRIMARY: what is selected
    // (middle click). Each is owned and read on its own.
    enum class Selection { Clipboard, Primary };
    using Clock = std::chrono::steady_clock;

    Kind kind = Kind::Get;
    Selection selection = Selection::Clipboard;  // Put and Get
    std::string text;                            // Put: the text to offer
    Clock::duration stall_limit{};  // the requester stops once nothing new came for this long
    Clock::time_point deadline;     // and at the latest then
    std::uint64_t id = 0;           // set by the handoff
};

struct ClipboardAnswer {
    std::uint64_t id = 0;
    bool ok = false;
    std::optional<std::string> text;  // Get: the clipboard's text
};

class ClipboardHandoff {
  public:
    ClipboardHandoff();  // throws std::system_error when no eventfd can be made
    ~ClipboardHandoff();
    ClipboardHandoff(const ClipboardHandoff&) = delete;
    ClipboardHandoff& operator=(const ClipboardHandoff&) = delete;

    // The clipboard thread judges stalls and deadlines itself and answers
    // then; the requester's own clock, this much later so that the two never
    // race, only stops a wait for a thread that cannot answer.
    static constexpr std::chrono::milliseconds kVerdictGrace{500};

    // Requester side, one thread. Queues the request and waits for its answer until
    // neither the answer nor progress() came for the request's stall_limit, or its
    // deadline has passed, and kVerdictGrace more; nullopt when none came in time
    // (a late answer is dropped).
    std::optional<ClipboardAnswer> call(ClipboardRequest request);
    // Queues the request without waiting for an answer.
    void post(ClipboardRequest request);

    // Clipboard thread side.
    int wake_fd() const { return wake_fd_; }
    // The oldest queued request; nullopt when none is left.
    std::optional<ClipboardRequest> take_request();
    void answer(ClipboardAnswer answer);
    // The request `id` moved on (another program sent a piece): its requester waits on.
    void progress(std::uint64_t id);

  private:
    std::uint64_t queue(ClipboardRequest request, bool awaited);

    int wake_fd_ = -1;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<ClipboardRequest> requests_;
    std::optional<ClipboardAnswer> answer_;
    std::uint64_t awaited_ = 0;                         // the id call() waits for; 0: none
    std::chrono::steady_clock::time_point progressed_;  // the awaited request's last sign of life
    std::uint64_t last_id_ = 0;
};

}  // namespace hashgen
