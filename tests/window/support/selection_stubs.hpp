#pragma once

// Small X clients that hold a selection and misbehave (or behave) as a test
// needs, each on its own connection (and thread, where it answers).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace hashgen::test_support {

// The window owning `selection` now (0: none, or the display cannot be opened).
unsigned long selection_owner(const std::string& display, const std::string& selection);

// Has the server close the connection of the client that created `window`,
// as xkill does. False when the display cannot be opened.
bool kill_client_of(const std::string& display, unsigned long window);

// Owns `selection` and never answers a request for it.
class SilentSelectionOwner {
  public:
    // throws std::runtime_error when the display cannot be opened or the
    // selection cannot be taken
    SilentSelectionOwner(const std::string& display, const std::string& selection);
    ~SilentSelectionOwner();
    SilentSelectionOwner(const SilentSelectionOwner&) = delete;
    SilentSelectionOwner& operator=(const SilentSelectionOwner&) = delete;

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

// Owns CLIPBOARD and offers `text` as UTF8_STRING only in INCR pieces of
// `piece_bytes`, each written `interval` after the requestor took the one
// before (0: at once, as toolkits do). Serves one request after another.
class IncrOwner {
  public:
    struct Plan {
        std::string text;
        std::size_t piece_bytes = 0;
        std::chrono::milliseconds interval{};
        // Stops for good after that many pieces.
        std::optional<std::size_t> stall_after;
        // Once, after that many pieces, waits this long before the next one
        // and then goes on: a piece that comes late.
        std::optional<std::pair<std::size_t, std::chrono::milliseconds>> pause;
        // The size the INCR announcement names (the text's when absent).
        std::optional<std::uint32_t> announced;
    };
    IncrOwner(const std::string& display, Plan plan);  // throws like SilentSelectionOwner
    ~IncrOwner();
    IncrOwner(const IncrOwner&) = delete;
    IncrOwner& operator=(const IncrOwner&) = delete;

    std::size_t pieces_written() const { return pieces_written_; }
    // Transfers that ended with the empty piece.
    std::size_t transfers_ended() const { return transfers_ended_; }

  private:
    void serve(std::stop_token stop);

    struct Connection;
    std::unique_ptr<Connection> connection_;
    Plan plan_;
    std::atomic<std::size_t> pieces_written_{0};
    std::atomic<std::size_t> transfers_ended_{0};
    std::jthread thread_;
};

// Owns CLIPBOARD and answers each UTF8_STRING request `delay` after it came:
// writes `text` into the requested property and sends the notification,
// stamped with the request's time or, like some clients, CurrentTime.
class DelayedOwner {
  public:
    struct Plan {
        std::string text;
        std::chrono::milliseconds delay{};
        bool stamp_current_time = false;
    };
    DelayedOwner(const std::string& display, Plan plan);  // throws like SilentSelectionOwner
    ~DelayedOwner();
    DelayedOwner(const DelayedOwner&) = delete;
    DelayedOwner& operator=(const DelayedOwner&) = delete;

    std::size_t answers_sent() const { return answers_sent_; }

  private:
    void serve(std::stop_token stop);

    struct Connection;
    std::unique_ptr<Connection> connection_;
    Plan plan_;
    std::atomic<std::size_t> answers_sent_{0};
    std::jthread thread_;
};

// A clipboard manager (freedesktop.org convention): owns CLIPBOARD_MANAGER;
// asked to SAVE_TARGETS, it reads CLIPBOARD's UTF8_STRING from its owner,
// confirms, then owns CLIPBOARD itself and serves the saved text.
class FakeClipboardManager {
  public:
    explicit FakeClipboardManager(const std::string& display);  // throws like the others
    ~FakeClipboardManager();
    FakeClipboardManager(const FakeClipboardManager&) = delete;
    FakeClipboardManager& operator=(const FakeClipboardManager&) = delete;

    // The text saved so far (nullopt before a save request came).
    std::optional<std::string> saved_text() const;

  private:
    void serve(std::stop_token stop);

    struct Connection;
    std::unique_ptr<Connection> connection_;
    mutable std::mutex mutex_;
    std::optional<std::string> saved_;
    std::jthread thread_;
};

}  // namespace hashgen::test_support
