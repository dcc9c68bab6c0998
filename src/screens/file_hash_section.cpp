/*
 * Section functions that take the state and frame and draw nothing.
 */
#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "screens/sections.hpp"

namespace hashgen {

void file_hash_section(AppState&, FrameContext&) {}

void file_progress_bar(AppState&, FrameContext&) {}

}  // namespace hashgen
