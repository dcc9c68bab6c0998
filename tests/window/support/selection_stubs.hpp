#pragma once

// Small X clients that hold a selection and misbehave (or behave) as a test
// needs, each on its own connection (and thread, where it answers).

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hashgen::test_support {

// The window owning `selection` now (0: none, or the display cannot be opened).
unsigned long selection_owner(const std::string& display, const std::string& selection);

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
// before. With stall_after, it stops for good after that many pieces.
class SlowIncrOwner {
  public:
    struct Plan {
        std::string text;
        std::size_t piece_bytes = 0;
        std::chrono::milliseconds interval{};
        std::optional<std::size_t> stall_after;
    };
    SlowIncrOwner(const std::string& display, Plan plan);  // throws like SilentSelectionOwner
    ~SlowIncrOwner();
    SlowIncrOwner(const SlowIncrOwner&) = delete;
    SlowIncrOwner& operator=(const SlowIncrOwner&) = delete;

    std::size_t pieces_written() const { return pieces_written_; }

  private:
    void serve(std::stop_token stop);

    struct Connection;
    std::unique_ptr<Connection> connection_;
    Plan plan_;
    std::atomic<std::size_t> pieces_written_{0};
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
