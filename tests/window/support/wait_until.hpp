#pragma once

#include <chrono>
#include <thread>

namespace hashgen::window_test {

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

}  // namespace hashgen::window_test
