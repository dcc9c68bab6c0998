#pragma once

// A small unbounded single-producer, single-consumer channel for handing
// values from a worker thread to the UI thread.
//
// Each end is move-only. A send never blocks; it fails (returns false) once
// the receiving end is gone, so a worker whose job was abandoned can tell.
// The receiving end never blocks either: it yields a value, or reports the
// channel empty or disconnected (every sender gone and nothing queued).

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace hashgen {

namespace channel_detail {

template <typename T>
struct Shared {
    std::mutex mutex;
    std::deque<T> queue;
    bool sender_alive = true;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <typename T>
class Sender;
template <typename T>
class Receiver;

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <typename T>
class Sender {
  public:
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { close(); }

    // Queues the value. Returns false, dropping the value, when the
    // receiving end has been dropped.
    bool send(T value) {
        if (!shared_) {
            return false;
        }
        std::optional<T> rejected;  // destroyed outside the lock
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->receiver_alive) {
                rejected.emplace(std::move(value));
            } else {
                shared_->queue.push_back(std::move(value));
                return true;
            }
        }
        return false;
    }

  private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared)
        : shared_(std::move(shared)) {}

    void close() noexcept {
        if (shared_) {
            std::lock_guard lock(shared_->mutex);
            shared_->sender_alive = false;
        }
        shared_.reset();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

enum class ReceiveStatus { Empty, Disconnected };

template <typename T>
class Receiver {
  public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Takes the oldest queued value without waiting; nullopt when nothing is
    // queued, whether or not the sender is still there.
    std::optional<T> try_receive() {
        if (!shared_) {
            return std::nullopt;
        }
        std::lock_guard lock(shared_->mutex);
        if (shared_->queue.empty()) {
            return std::nullopt;
        }
        T value = std::move(shared_->queue.front());
        shared_->queue.pop_front();
        return value;
    }

    // Why the last try_receive came back empty-handed.
    ReceiveStatus status() const {
        if (!shared_) {
            return ReceiveStatus::Disconnected;
        }
        std::lock_guard lock(shared_->mutex);
        return shared_->queue.empty() && !shared_->sender_alive ? ReceiveStatus::Disconnected
                                                                : ReceiveStatus::Empty;
    }

  private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared)
        : shared_(std::move(shared)) {}

    void close() noexcept {
        if (!shared_) {
            return;
        }
        std::deque<T> dropped;  // queued values die outside the lock
        {
            std::lock_guard lock(shared_->mutex);
            shared_->receiver_alive = false;
            dropped.swap(shared_->queue);
        }
        shared_.reset();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace hashgen
