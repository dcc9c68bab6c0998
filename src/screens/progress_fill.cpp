#include "screens/progress_fill.hpp"

#include <algorithm>
#include <cmath>

namespace hashgen {

ProgressFill progress_fill(float percent) {
    const float clamped = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
    // The whole number comes from the percentage itself: going through the
    // fraction would show 53.0 as "52%" (0.53f * 100 < 53 in float).
    const auto whole = static_cast<int>(clamped);
    return {clamped / 100.0f, std::to_string(whole) + "%"};
}

}  // namespace hashgen
