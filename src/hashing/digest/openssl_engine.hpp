#pragma once

#include "hashing/digest/digest_engine.hpp"

namespace hashgen {

// OpenSSL 3 EVP: MD5, SHA-1, SHA-2, SHA-3 and BLAKE2b-512. Its configuration
// may forbid any of them (a FIPS-only system): that is a refusal, with
// OpenSSL's reason.
EngineOpening open_openssl_engine(HashAlgorithm algorithm);

}  // namespace hashgen
