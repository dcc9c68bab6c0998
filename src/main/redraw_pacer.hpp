#pragma once

#include <chrono>
#include <optional>

namespace hashgen {

// Decides when the main loop draws its next frame:
// - idle: sleep until an event arrives (no CPU at all);
// - after input: a few frames more without waiting, because Dear ImGui
//   reports a click one frame after it sees the button go down and up;
// - while work runs (a redraw was requested): continuously, but no faster
//   than one frame per interval, so drawing leaves CPU to the worker.
class RedrawPacer {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Wait {
        None,       // draw at once, just take in pending events
        Until,      // wait for events until `due`, then draw
        ForEvents,  // sleep until an event arrives
    };
    struct NextFrame {
        Wait wait = Wait::None;
        Clock::time_point due;
    };

    static constexpr int kFramesAfterInput = 3;

    explicit RedrawPacer(Clock::duration min_busy_interval) : interval_(min_busy_interval) {}

    // Input reached the program since the last frame.
    void input_seen() { frames_after_input_ = kFramesAfterInput + 1; }

    // A frame was drawn; it started at `started`.
    void frame_drawn(Clock::time_point started, bool redraw_requested) {
        busy_ = redraw_requested;
        due_ = started + interval_;
        if (frames_after_input_ > 0) {
            --frames_after_input_;
        }
    }

    NextFrame next_frame() const {
        if (busy_) {
            return {Wait::Until, due_};
        }
        if (frames_after_input_ > 0) {
            return {Wait::None, {}};
        }
        return {Wait::ForEvents, {}};
    }

  private:
    Clock::duration interval_;
    bool busy_ = false;
    Clock::time_point due_{};
    int frames_after_input_ = kFramesAfterInput + 1;  // settle the layout at start
};

// The shortest time between two frames while work runs: the display's
// refresh period (60 Hz when unknown or not positive), but never more than `max_rate` frames
// per second.
RedrawPacer::Clock::duration busy_frame_interval(std::optional<int> refresh_rate_hz, int max_rate);

}  // namespace hashgen
