#pragma once

#include <filesystem>
#include <optional>

#include "app/app_state.hpp"
#include "app/services.hpp"
#include "widgets/ui.hpp"

namespace hashgen {

// What one frame of update needs from the outside world.
struct FrameContext {
    Ui& ui;
    Clipboard& clipboard;
    FileDialog& file_dialog;
    Clock::time_point now;          // read once at the start of the frame
    bool redraw_requested = false;  // set by update while work runs or a widget has more to do
    // A file dropped on the window since the last frame (the first of a drop).
    std::optional<std::filesystem::path> dropped_file{};
};

}  // namespace hashgen
