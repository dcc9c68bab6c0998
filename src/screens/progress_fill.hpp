#pragma once

#include <string>

namespace hashgen {

// What the file progress bar shows for a progress percentage.
struct ProgressFill {
    float fraction = 0.0f;  // 0 to 1
    std::string overlay;    // whole percent of the fraction, truncated, then "%"
};

// Percentages outside 0 to 100 (a file that grew while read) fill the bar to
// its end; the overlay never shows more than "100%".
ProgressFill progress_fill(float percent);

}  // namespace hashgen
