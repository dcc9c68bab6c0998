/*
 * A text hashing section hook that draws nothing and ignores its arguments.
 */
#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "screens/sections.hpp"

namespace hashgen {

void text_hash_section(AppState&, FrameContext&) {}

}  // namespace hashgen
