/*
 * Running time is used only while hashing with non-empty elapsed_text, so a job with no text yet
 * still shows the previous duration when one is held.
 */
#include "screens/timing_label.hpp"

#include "app/format_duration.hpp"

namespace hashgen {

std::optional<TimingLabel> timing_label(const AppState& state) {
    if (state.is_hashing && !state.elapsed_text.empty()) {
        return TimingLabel{"⏱ " + state.elapsed_text, kYellow};
    }
    if (state.last_hash_duration) {
        return TimingLabel{"⏱ Completed in " + format_duration(*state.last_hash_duration), kGreen};
    }
    return std::nullopt;
}

}  // namespace hashgen
