/*
 * Turns the refresh rate into a frame period capped by max_rate: a 144 Hz display with max_rate 30
 * gives 1 s / 30, about 33 ms.
 */
#include "main/redraw_pacer.hpp"

#include <algorithm>

namespace hashgen {

RedrawPacer::Clock::duration busy_frame_interval(std::optional<int> refresh_rate_hz, int max_rate) {
    constexpr int kFallbackRate = 60;
    const int display_rate =
        refresh_rate_hz && *refresh_rate_hz > 0 ? *refresh_rate_hz : kFallbackRate;
    const int rate = std::min(display_rate, std::max(1, max_rate));
    return std::chrono::duration_cast<RedrawPacer::Clock::duration>(std::chrono::seconds(1)) / rate;
}

}  // namespace hashgen
