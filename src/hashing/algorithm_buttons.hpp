#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

// "Hash Types: " and the three rows of algorithm buttons.
void algorithm_button_block(AppState& state, FrameContext& frame);

}  // namespace hashgen
