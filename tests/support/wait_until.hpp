#pragma once

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace hashgen::test_support {

using namespace std::chrono_literals;

// Polls `condition` until it holds or `timeout` passes; true when it held.
template <typename Condition>
bool wait_until(Condition&& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = 20ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

// Polls a channel receiver like the frame update does, without blocking it,
// until a value arrives or a generous deadline passes.
template <typename Receiver>
auto wait_for(Receiver& receiver, std::chrono::milliseconds deadline = 60s)
    -> decltype(receiver.try_receive()) {
    decltype(receiver.try_receive()) value;
    wait_until(
        [&] {
            if (auto received = receiver.try_receive()) {
                value.emplace(std::move(*received));
                return true;
            }
            return false;
        },
        deadline, 1ms);
    return value;
}

}  // namespace hashgen::test_support
