#pragma once

#include <string>

#include "app/app_state.hpp"

namespace hashgen {

// "250ms", "5.042s", "2m 5s", "1h 2m 3s".
std::string format_duration(Clock::duration duration);

// The percentage with exactly one decimal, rounded: "42.5", "0.0", "100.0".
std::string format_percent(float percent);

}  // namespace hashgen
