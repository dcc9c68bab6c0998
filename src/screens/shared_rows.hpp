#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

// The output box with its Copy button; the same on both hash screens.
void output_row(AppState& state, FrameContext& frame);

// "Compare Hash:", the Expected row with its Compare button and, after a
// compare, the MATCH / NO MATCH line; the same on both hash screens.
void compare_block(AppState& state, FrameContext& frame);

}  // namespace hashgen
