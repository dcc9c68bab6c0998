#include "main/redraw_pacer.hpp"

#include <gtest/gtest.h>

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using Wait = RedrawPacer::Wait;
using Clock = RedrawPacer::Clock;

constexpr Clock::duration kInterval = 33ms;

// Draws frames until the pacer wants to wait for events; returns how many.
int frames_until_idle(RedrawPacer& pacer, Clock::time_point& now) {
    int frames = 0;
    while (pacer.next_frame().wait == Wait::None && frames < 100) {
        pacer.frame_drawn(now, false);
        now += 7ms;
        ++frames;
    }
    return frames;
}

TEST(RedrawPacer, SettlesAfterStartThenSleepsUntilEvents) {
    RedrawPacer pacer(kInterval);
    Clock::time_point now{};
    EXPECT_EQ(pacer.next_frame().wait, Wait::None) << "the first frame is drawn at once";
    pacer.frame_drawn(now, false);
    EXPECT_EQ(frames_until_idle(pacer, now), RedrawPacer::kFramesAfterInput);
    EXPECT_EQ(pacer.next_frame().wait, Wait::ForEvents);
}

TEST(RedrawPacer, InputGetsEnoughFramesForAClickToRegister) {
    RedrawPacer pacer(kInterval);
    Clock::time_point now{};
    frames_until_idle(pacer, now);

    // Press and release arrive together: Dear ImGui needs one frame to see the
    // button down and one more to report the click, and one to show the result.
    pacer.input_seen();
    pacer.frame_drawn(now, false);
    EXPECT_GE(frames_until_idle(pacer, now), 2);
    EXPECT_EQ(pacer.next_frame().wait, Wait::ForEvents);

    // More input while those frames run starts the count again.
    pacer.input_seen();
    pacer.frame_drawn(now, false);
    pacer.input_seen();
    pacer.frame_drawn(now, false);
    EXPECT_EQ(frames_until_idle(pacer, now), RedrawPacer::kFramesAfterInput);
}

TEST(RedrawPacer, WhileWorkRunsDrawsOneFramePerIntervalEvenWithInput) {
    RedrawPacer pacer(kInterval);
    const Clock::time_point start{1s};
    pacer.frame_drawn(start, true);
    auto next = pacer.next_frame();
    EXPECT_EQ(next.wait, Wait::Until);
    EXPECT_EQ(next.due, start + kInterval);

    pacer.input_seen();
    pacer.frame_drawn(start + kInterval, true);
    next = pacer.next_frame();
    EXPECT_EQ(next.wait, Wait::Until) << "input does not lift the cap while busy";
    EXPECT_EQ(next.due, start + 2 * kInterval);

    // Work ends: the frame that shows the outcome is followed by a few more
    // (the input above), then the loop sleeps again.
    pacer.frame_drawn(start + 2 * kInterval, false);
    Clock::time_point now = start + 3 * kInterval;
    frames_until_idle(pacer, now);
    EXPECT_EQ(pacer.next_frame().wait, Wait::ForEvents);
}

TEST(BusyFrameInterval, FollowsTheDisplayButNeverExceedsTheCap) {
    struct Case {
        std::optional<int> refresh_hz;
        int cap;
        int expected_rate;
    };
    for (const Case c :
         {Case{60, 30, 30}, Case{24, 30, 24}, Case{144, 30, 30}, Case{std::nullopt, 120, 60},
          Case{std::nullopt, 30, 30}, Case{0, 30, 30}, Case{-5, 120, 60}}) {
        EXPECT_EQ(busy_frame_interval(c.refresh_hz, c.cap),
                  std::chrono::duration_cast<Clock::duration>(1s) / c.expected_rate)
            << c.refresh_hz.value_or(-1) << " Hz, cap " << c.cap;
    }
}

}  // namespace
}  // namespace hashgen
