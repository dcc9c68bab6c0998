#pragma once

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// libsodium: BLAKE2b-512 only (its generic hash, unkeyed, 64-byte digest),
// with SIMD code picked for the CPU at its initialisation.
EngineOpening open_sodium_engine(HashAlgorithm algorithm);

}  // namespace hashgen
