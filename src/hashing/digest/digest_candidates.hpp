#pragma once

#include <span>

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// The libraries that compute the algorithm, in order of preference: the
// first one that accepts it serves every input, unless a large first piece
// shows another one clearly faster on this CPU (engine_race.hpp). A library
// that refuses (a FIPS-only configuration) is passed over.
std::span<const DigestCandidate> digest_candidates(HashAlgorithm algorithm);

}  // namespace hashgen
