#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "hashing/digest_engine.hpp"

namespace hashgen {

// Which library digests fastest depends on the CPU, and its feature flags do
// not settle it (BLAKE2b: OpenSSL's portable code leads on Zen 5 and trails
// libsodium's AVX2 code on Zen 3, while on Zen 1 libgcrypt leads). So a state
// whose first piece is large lets the candidates race on the start of that
// piece and keeps the clear winner. Short inputs never race: a race costs the
// losers' share of kRaceRounds blocks, well under a millisecond.

// A first piece at least this long is raced on.
inline constexpr std::size_t kRaceMinimumPiece = std::size_t{8} << 20;
// Every entrant digests the same kRaceRounds blocks of kRaceBlock bytes.
inline constexpr std::size_t kRaceBlock = std::size_t{64} << 10;
inline constexpr std::size_t kRaceRounds = 4;
inline constexpr std::size_t kRacePrefix = kRaceRounds * kRaceBlock;
// A challenger takes over only when it is at least this many per cent faster
// than the default: near ties stay put, so noise cannot flip the choice.
inline constexpr int kRaceMarginPercent = 8;

// Feeds the first kRacePrefix bytes of `piece` to every engine, block by
// block, each engine in turn (the order rotating every round, so none always
// meets the block cold); returns each engine's fastest block time.
std::vector<std::chrono::nanoseconds> time_entrants(
    std::span<const std::unique_ptr<DigestEngine>> entrants, std::span<const std::byte> piece);

// The entrant to keep: the fastest if it beats entrant 0, the default, by
// the margin; otherwise 0.
std::size_t pick_entrant(std::span<const std::chrono::nanoseconds> best_times);

}  // namespace hashgen
