#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// Which library digests fastest depends on the CPU, and its feature flags do
// not settle it (BLAKE2b: OpenSSL's portable code leads on some cores and
// trails libsodium's or libgcrypt's AVX2 code on others; the README's tables
// name the CPUs and their figures). So a state whose first piece is large
// lets the candidates race on the start of that piece and keeps the clear
// winner. Short inputs never race: a race costs the losers' share of
// kRacePrefix bytes, at most about a millisecond.

// A first piece at least this long is raced on.
inline constexpr std::size_t kRaceMinimumPiece = std::size_t{8} << 20;
// Every entrant digests the same kRaceRounds blocks of kRaceBlock bytes. Many
// short rounds: on a loaded machine the median of 15 paired rounds kept near
// ties in place where that of 5 longer rounds flipped 1 to 4 % of them.
inline constexpr std::size_t kRaceBlock = std::size_t{16} << 10;
inline constexpr std::size_t kRaceRounds = 15;
inline constexpr std::size_t kRacePrefix = kRaceRounds * kRaceBlock;
// A challenger takes over only when it is at least this many per cent faster
// than the default: near ties stay put, so noise cannot flip the choice.
inline constexpr int kRaceMarginPercent = 8;

// Feeds the first kRacePrefix bytes of `piece` to every engine, block by
// block: in each round every engine digests the same block, back to back, so
// load from elsewhere weighs on all of them alike. Returns each engine's
// time relative to entrant 0, the default: the median over the rounds of its
// time divided by the default's in the same round (entrant 0 gets 1.0).
std::vector<double> time_entrants(std::span<const std::unique_ptr<DigestEngine>> entrants,
                                  std::span<const std::byte> piece);

// The entrant to keep: the fastest if it beats the default by the margin;
// otherwise 0, the default.
std::size_t pick_entrant(std::span<const double> relative_times);

}  // namespace hashgen
