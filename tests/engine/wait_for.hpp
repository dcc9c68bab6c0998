#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "app/channel.hpp"

namespace hashgen::test {

// Polls the receiver like the frame update does, without blocking it, until
// a value arrives or a generous deadline passes.
template <typename T>
std::optional<T> wait_for(Receiver<T>& receiver,
                          std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < give_up) {
        if (auto value = receiver.try_receive()) {
            return value;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

}  // namespace hashgen::test
