#pragma once

#include "app/app_state.hpp"
#include "app/frame_context.hpp"

namespace hashgen {

void text_hash_screen(AppState& state, FrameContext& frame);
void file_hash_screen(AppState& state, FrameContext& frame);
void settings_screen(AppState& state, FrameContext& frame);

// Drawn after the status line; shows something only while a file hash runs
// on the File Hash screen.
void file_progress_bar(AppState& state, FrameContext& frame);

}  // namespace hashgen
