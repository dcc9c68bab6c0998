#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hashing/hash_algorithm.hpp"

namespace hashgen {

// Incremental digest of one algorithm. Feeding pieces gives the same text as
// digest_text over their concatenation. finish() consumes the state: call it
// as std::move(state).finish(); any use of a finished state aborts loudly.
class DigestState {
  public:
    explicit DigestState(HashAlgorithm algorithm);
    DigestState(DigestState&&) noexcept;
    DigestState& operator=(DigestState&&) noexcept;
    DigestState(const DigestState&) = delete;
    DigestState& operator=(const DigestState&) = delete;
    ~DigestState();

    HashAlgorithm algorithm() const { return algorithm_; }

    // Any length, zero included; keeps no copy of the bytes.
    void feed(std::span<const std::byte> bytes);
    void feed(std::string_view text);

    std::string finish() &&;

    class Engine;  // one per backing library

  private:
    HashAlgorithm algorithm_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace hashgen
