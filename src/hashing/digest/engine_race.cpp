/*
 * Times digest engines against each other on the same blocks and picks which one to keep.
 * time_entrants reads each block once with touch and runs every engine on it in rotating order. It
 * scores each engine by the median of its per-round time divided by entrant 0's. pick_entrant
 * keeps entrant 0 unless the lowest score beats it by the margin.
 */
#include "hashing/digest/engine_race.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace hashgen {

namespace {

// Brings the block into the cache, so that whichever engine digests it first
// does not pay for fetching it.
void touch(std::span<const std::byte> block) {
    // Reads one byte in every 64 and stores the sum in a volatile, so the reads are not optimised
    // away.
    std::uint8_t sum = 0;
    for (std::size_t at = 0; at < block.size(); at += 64) {
        sum = static_cast<std::uint8_t>(sum + std::to_integer<std::uint8_t>(block[at]));
    }
    const volatile std::uint8_t kept = sum;
    (void)kept;
}

// Taking the vector by value lets the sort leave the caller's vector alone. An even count averages
// the two middle values: {1, 3, 4, 9} gives 3.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::vector<double> time_entrants(std::span<const std::unique_ptr<DigestEngine>> entrants,
                                  std::span<const std::byte> piece) {
    using std::chrono::steady_clock;
    std::vector<std::vector<double>> ratios(entrants.size());
    std::vector<double> took(entrants.size());
    for (std::size_t round = 0; round < kRaceRounds; ++round) {
        // Round r takes the r-th block of 16 KiB, so all the rounds together use exactly the first
        // kRacePrefix bytes of the piece.
        const std::span<const std::byte> block = piece.subspan(round * kRaceBlock, kRaceBlock);
        touch(block);
        for (std::size_t turn = 0; turn < entrants.size(); ++turn) {
            // The order rotates, so no engine always runs right after the touch.
            const std::size_t entrant = (round + turn) % entrants.size();
            const steady_clock::time_point start = steady_clock::now();
            entrants[entrant]->feed(block);
            took[entrant] = std::chrono::duration<double>(steady_clock::now() - start).count();
        }
        for (std::size_t entrant = 0; entrant < entrants.size(); ++entrant) {
            ratios[entrant].push_back(took[entrant] / std::max(took[0], 1e-9));
        }
    }
    std::vector<double> relative;
    for (std::vector<double>& entrant : ratios) {
        relative.push_back(median(std::move(entrant)));
    }
    return relative;
}

std::size_t pick_entrant(std::span<const double> relative_times) {
    if (relative_times.empty()) {
        return 0;
    }
    const auto fastest = static_cast<std::size_t>(
        std::min_element(relative_times.begin(), relative_times.end()) - relative_times.begin());
    // Faster by the margin: the default's throughput times 1 + margin at most.
    const bool clear =
        relative_times[fastest] * (100 + kRaceMarginPercent) <= relative_times[0] * 100;
    return clear ? fastest : 0;
}

}  // namespace hashgen
