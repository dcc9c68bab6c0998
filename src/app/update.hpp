#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

// The body of every frame: takes in worker messages, keeps the running time
// current, asks for redraws while work runs, then lays out the window.
void update(AppState& state, FrameContext& frame);

}  // namespace hashgen
