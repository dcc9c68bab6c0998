/*
 * A settings section hook that draws nothing and ignores its arguments.
 */
#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "screens/sections.hpp"

namespace hashgen {

void settings_section(AppState&, FrameContext&) {}

}  // namespace hashgen
