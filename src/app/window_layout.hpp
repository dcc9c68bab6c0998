#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

// Heading, mode tabs, the current screen, status line, progress bar.
void layout_window(AppState& state, FrameContext& frame);

// Switches screens and resets everything a new screen starts without.
void change_mode(AppState& state, Mode mode);

}  // namespace hashgen
