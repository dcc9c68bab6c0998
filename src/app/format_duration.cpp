/*
 * Turns a clock duration into the short text the status line shows, in the coarsest form that
 * fits, and formats a percentage with one decimal.
 */
#include "app/format_duration.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace hashgen {

std::string format_duration(Clock::duration duration) {
    using namespace std::chrono;
    if (duration < Clock::duration::zero()) {
        duration = Clock::duration::zero();
    }
    const auto whole_seconds = duration_cast<seconds>(duration);
    const long long s = whole_seconds.count();
    const long long ms = duration_cast<milliseconds>(duration - whole_seconds).count();
    // Example: 3723s gives 3723/3600 = 1h, 123/60 = 2m and 3723%60 = 3s, so "1h 2m 3s"; from one
    // minute up the milliseconds are dropped.
    if (s >= 3600) {
        return std::to_string(s / 3600) + "h " + std::to_string((s % 3600) / 60) + "m " +
               std::to_string(s % 60) + "s";
    }
    if (s >= 60) {
        return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
    }
    if (s >= 1) {
        char millis[24];
        // Padded to three digits so 5s and 42ms read "5.042s", not "5.42s".
        std::snprintf(millis, sizeof millis, "%03lld", ms);
        return std::to_string(s) + "." + millis + "s";
    }
    return std::to_string(ms) + "ms";
}

std::string format_percent(float percent) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(percent));
    return text;
}

}  // namespace hashgen
