#pragma once

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// libgcrypt: every algorithm here, CRC-32 included. In FIPS mode it refuses
// MD5 and BLAKE2b, with its reason.
EngineOpening open_gcrypt_engine(HashAlgorithm algorithm);

}  // namespace hashgen
