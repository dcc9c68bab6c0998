#pragma once

#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "widgets/ui.hpp"

namespace hashgen {

struct TimingLabel {
    std::string text;
    Rgb colour;
};

// The running time of a file hash in yellow, else the last job's duration in
// green, else nothing.
std::optional<TimingLabel> timing_label(const AppState& state);

}  // namespace hashgen
