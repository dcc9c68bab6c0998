#include "hashing/digest/digest_candidates.hpp"

#include <array>

#include "hashing/digest/gcrypt_engine.hpp"
#include "hashing/digest/isal_engine.hpp"
#include "hashing/digest/openssl_engine.hpp"
#include "hashing/digest/sodium_engine.hpp"

namespace hashgen {

namespace {

constexpr DigestCandidate kOpenSsl{"OpenSSL", open_openssl_engine};
constexpr DigestCandidate kGcrypt{"libgcrypt", open_gcrypt_engine};
constexpr DigestCandidate kSodium{"libsodium", open_sodium_engine};
constexpr DigestCandidate kIsal{"ISA-L", open_isal_engine};

// The first entry is the fastest, or level with the fastest, wherever it was
// measured (the README's digest tables); the rest are there for CPUs that
// rank them otherwise and for a first entry that refuses.
constexpr std::array kOpenSslFirst{kOpenSsl, kGcrypt};  // MD5, SHA-224/256/384/512
constexpr std::array kGcryptFirst{kGcrypt, kOpenSsl};   // SHA-1, SHA3-256/512
constexpr std::array kCrc32{kIsal, kGcrypt};
// OpenSSL's portable BLAKE2b leads on the widest cores measured and trails
// on others, where libsodium's or libgcrypt's AVX2 code leads.
constexpr std::array kBlake2{kOpenSsl, kSodium, kGcrypt};

}  // namespace

std::span<const DigestCandidate> digest_candidates(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Sha256:
        case HashAlgorithm::Md5:
        case HashAlgorithm::Sha512:
        case HashAlgorithm::Sha224:
        case HashAlgorithm::Sha384:
            return kOpenSslFirst;
        case HashAlgorithm::Sha1:
        case HashAlgorithm::Sha3_256:
        case HashAlgorithm::Sha3_512:
            return kGcryptFirst;
        case HashAlgorithm::Crc32:
            return kCrc32;
        case HashAlgorithm::Blake2:
            return kBlake2;
    }
    return {};
}

}  // namespace hashgen
