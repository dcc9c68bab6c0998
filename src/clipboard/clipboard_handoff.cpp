#include "clipboard/clipboard_handoff.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace hashgen {

ClipboardHandoff::ClipboardHandoff() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

ClipboardHandoff::~ClipboardHandoff() {
    close(wake_fd_);
}

std::uint64_t ClipboardHandoff::queue(ClipboardRequest request, bool awaited) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = ++last_id_;
        request.id = id;
        requests_.push_back(std::move(request));
        if (awaited) {
            awaited_ = id;
            progressed_ = ClipboardRequest::Clock::now();
            answer_.reset();
        }
    }
    const std::uint64_t one = 1;
    // Fails only when the counter is about to overflow: it is readable then anyway.
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
    return id;
}

std::optional<ClipboardAnswer> ClipboardHandoff::call(ClipboardRequest request) {
    const auto deadline = request.deadline;
    const auto stall_limit = request.stall_limit;
    queue(std::move(request), true);
    std::unique_lock lock(mutex_);
    while (!answer_) {
        const auto until = std::min(deadline, progressed_ + stall_limit) + kVerdictGrace;
        if (ClipboardRequest::Clock::now() >= until) {
            break;
        }
        answered_.wait_until(lock, until);
    }
    awaited_ = 0;
    return std::exchange(answer_, std::nullopt);
}

void ClipboardHandoff::post(ClipboardRequest request) {
    queue(std::move(request), false);
}

// The caller takes requests until none is left, so draining the counter
// first loses no wake-up.
std::optional<ClipboardRequest> ClipboardHandoff::take_request() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(wake_fd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    if (requests_.empty()) {
        return std::nullopt;
    }
    ClipboardRequest request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

void ClipboardHandoff::answer(ClipboardAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        if (answer.id != awaited_) {
            return;  // its requester has stopped waiting
        }
        answer_ = std::move(answer);
    }
    answered_.notify_all();
}

// No wake-up: the waiter sees the later time when its wait runs out.
void ClipboardHandoff::progress(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (id == awaited_) {
        progressed_ = ClipboardRequest::Clock::now();
    }
}

}  // namespace hashgen
