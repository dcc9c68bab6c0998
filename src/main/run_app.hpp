#pragma once

#include <optional>
#include <string>

#include "widgets/ui.hpp"

namespace hashgen {

// Sees the widgets of every frame the main loop draws.
class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void frame_drawn(const WidgetRecordList& widgets) = 0;
};

// Opens the window and runs the main loop until the window is closed.
// Returns nullopt on a normal close, otherwise the description of what
// failed. observer may be null (the program passes none).
std::optional<std::string> run_app(FrameObserver* observer);

// Ends the process with the outcome of run_app: status 0, or "Error: ..."
// on stderr and status 1. Does not wait for worker threads.
[[noreturn]] void end_process(const std::optional<std::string>& error);

}  // namespace hashgen
