#pragma once

// How the UI thread hands clipboard requests to the clipboard thread and
// waits, with a deadline, for the answer. The clipboard thread sleeps in
// poll() on its X connection and on wake_fd(), which a request makes readable.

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
    // The longest the UI thread waits for a put or get; a read that another
    // program has not finished by then fails.
    std::chrono::milliseconds request{2000};
    // How long a clipboard manager gets to take the text at shutdown.
    std::chrono::milliseconds manager{1000};
};

struct ClipboardRequest {
    enum class Kind { Put, Get, Shutdown };
    using Clock = std::chrono::steady_clock;

    Kind kind = Kind::Get;
    std::string text;            // Put: the text to offer
    Clock::time_point deadline;  // the requester stops waiting then
    std::uint64_t id = 0;        // set by the handoff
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

    // Requester side, one thread. Queues the request and waits for its answer until the
    // request's deadline; nullopt when none came in time (a late answer is dropped).
    std::optional<ClipboardAnswer> call(ClipboardRequest request);
    // Queues the request without waiting for an answer.
    void post(ClipboardRequest request);

    // Clipboard thread side.
    int wake_fd() const { return wake_fd_; }
    // The oldest queued request; nullopt when none is left.
    std::optional<ClipboardRequest> take_request();
    void answer(ClipboardAnswer answer);

  private:
    std::uint64_t queue(ClipboardRequest request, bool awaited);

    int wake_fd_ = -1;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<ClipboardRequest> requests_;
    std::optional<ClipboardAnswer> answer_;
    std::uint64_t awaited_ = 0;  // the id call() waits for; 0: none
    std::uint64_t last_id_ = 0;
};

}  // namespace hashgen
