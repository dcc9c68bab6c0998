/*
 * Races digest engines on the opening blocks of a large piece and chooses which one to keep.
 * time_entrants advances every entrant's state by the same prefix, so whichever is kept continues
 * from the same point, and pick_entrant compares the best block times against entrant 0.
 */
#include "hashing/engine_race.hpp"

#include <algorithm>

namespace hashgen {

std::vector<std::chrono::nanoseconds> time_entrants(
    std::span<const std::unique_ptr<DigestEngine>> entrants, std::span<const std::byte> piece) {
    using std::chrono::steady_clock;
    // Starting at the maximum lets the first measured block always replace it.
    std::vector<std::chrono::nanoseconds> best(entrants.size(), std::chrono::nanoseconds::max());
    for (std::size_t round = 0; round < kRaceRounds; ++round) {
        // The piece must hold at least kRacePrefix bytes; round 2, for example, takes bytes 131072
        // to 196607.
        const std::span<const std::byte> block = piece.subspan(round * kRaceBlock, kRaceBlock);
        for (std::size_t turn = 0; turn < entrants.size(); ++turn) {
            const std::size_t entrant = (round + turn) % entrants.size();
            const steady_clock::time_point start = steady_clock::now();
            entrants[entrant]->feed(block);
            const auto took =
                std::chrono::duration_cast<std::chrono::nanoseconds>(steady_clock::now() - start);
            best[entrant] = std::min(best[entrant], took);
        }
    }
    return best;
}

std::size_t pick_entrant(std::span<const std::chrono::nanoseconds> best_times) {
    if (best_times.empty()) {
        return 0;
    }
    const auto fastest = static_cast<std::size_t>(
        std::min_element(best_times.begin(), best_times.end()) - best_times.begin());
    // Faster by the margin: throughput ratio default / fastest >= 1 + margin.
    const auto fastest_time = static_cast<double>(best_times[fastest].count());
    const auto default_time = static_cast<double>(best_times[0].count());
    // With the 8 per cent margin, 92 ns against a default of 100 ns gives 9936 <= 10000 and
    // switches; 93 ns gives 10044 and stays with 0.
    const bool clear = fastest_time * (100 + kRaceMarginPercent) <= default_time * 100;
    return clear ? fastest : 0;
}

}  // namespace hashgen
