#pragma once

#include <string>

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

// The body of every frame: takes in worker messages, keeps the running time
// current, asks for redraws while work runs, then lays out the window.
void update(AppState& state, FrameContext& frame);

// "250ms", "5.042s", "2m 5s", "1h 2m 3s".
std::string format_duration(Clock::duration duration);

// The percentage with exactly one decimal, rounded: "42.5", "0.0", "100.0".
std::string format_percent(float percent);

}  // namespace hashgen
