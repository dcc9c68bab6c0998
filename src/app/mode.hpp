/*
 * The three screens the mode tabs switch between, kept in AppState.
 */
#pragma once

#include <cstdint>

namespace hashgen {

enum class Mode : std::uint8_t {
    TextHash = 0,
    FileHash = 1,
    Settings = 2,
};

}  // namespace hashgen
