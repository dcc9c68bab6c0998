#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "hashing/digest/digest_engine.hpp"
#include "hashing/digest/digest_refusal.hpp"
#include "hashing/digest/hash_algorithm.hpp"

namespace hashgen {

// Incremental digest of one algorithm. Feeding pieces gives the same text as
// digest_text over their concatenation. finish() consumes the state: call it
// as std::move(state).finish(); any use of a finished state aborts loudly.
//
// The state is served by the first of the algorithm's candidate libraries
// that accepts it (digest_candidates.hpp). A first piece of at least
// kRaceMinimumPiece bytes lets the candidates race on its start and the
// state carries on with the clear winner (engine_race.hpp): the digest is
// the same whichever library computes it.
class DigestState {
  public:
    // Aborts when every library refuses the algorithm: where a system's
    // configuration may forbid it, use open() instead.
    explicit DigestState(HashAlgorithm algorithm);

    // The state, or every candidate's reason for refusing the algorithm.
    static std::variant<DigestState, DigestRefusal> open(HashAlgorithm algorithm);
    // The same with the given candidates, in order of preference; they must
    // outlive the state.
    static std::variant<DigestState, DigestRefusal> open(
        HashAlgorithm algorithm, std::span<const DigestCandidate> candidates);

    DigestState(DigestState&&) noexcept;
    DigestState& operator=(DigestState&&) noexcept;
    DigestState(const DigestState&) = delete;
    DigestState& operator=(const DigestState&) = delete;
    ~DigestState();

    HashAlgorithm algorithm() const { return algorithm_; }
    // The library computing the digest now.
    std::string_view library() const { return candidates_[chosen_].library; }

    // Any length, zero included; keeps no copy of the bytes.
    void feed(std::span<const std::byte> bytes);
    void feed(std::string_view text);

    std::string finish() &&;

  private:
    friend std::variant<std::string, DigestRefusal> try_digest_text(
        HashAlgorithm algorithm, std::span<const std::byte> bytes);

    // Not usable until take_first_accepting() succeeds.
    DigestState(HashAlgorithm algorithm, std::span<const DigestCandidate> candidates);
    // The first candidate that accepts the algorithm serves the state; false,
    // with every candidate's reason added to `refusal`, if none does.
    bool take_first_accepting(DigestRefusal& refusal);
    // Races the candidates on the piece's start; returns the rest of it.
    std::span<const std::byte> race(std::span<const std::byte> piece);

    HashAlgorithm algorithm_;
    std::span<const DigestCandidate> candidates_;
    std::size_t chosen_ = 0;
    std::unique_ptr<DigestEngine> engine_;
    bool fed_ = false;  // bytes went in: too late to race
};

// digest_text, or every library's reason for refusing the algorithm.
std::variant<std::string, DigestRefusal> try_digest_text(HashAlgorithm algorithm,
                                                         std::span<const std::byte> bytes);
std::variant<std::string, DigestRefusal> try_digest_text(HashAlgorithm algorithm,
                                                         std::string_view text);

}  // namespace hashgen
