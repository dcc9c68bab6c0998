/*
 * Wraps each third-party library's own hashing call in one shape: a function that takes the whole
 * input and returns the digest's first eight bytes. library_peers lists one entry per library and
 * algorithm, each a lambda over openssl_hash, gcrypt_hash or a direct library call, and the
 * benchmark calls these beside DigestState over the same buffer. initialise_peer_libraries must
 * run before any libgcrypt or libsodium entry is called. OpenSSL failures and a failed libgcrypt
 * open are thrown as std::runtime_error, not returned.
 */
#include "library_peers.hpp"

#include <blake2.h>
#include <gcrypt.h>
#include <isa-l/crc.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace hashgen {

namespace {

// Copies instead of casting, so the digest array needs no 8-byte alignment; it always reads eight
// bytes, and the word's value follows host byte order.
std::uint64_t first_word(const unsigned char* digest) {
    std::uint64_t word = 0;
    std::memcpy(&word, digest, sizeof word);
    return word;
}

const unsigned char* as_uchar(std::span<const std::byte> bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Each call uses a fresh context for init, one update over the whole span and final, so no state
// carries from one benchmark iteration to the next.
std::uint64_t openssl_hash(const EVP_MD* md, std::span<const std::byte> bytes) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Short-circuits: a null context or any failed step skips the remaining steps, and the context
    // is still freed before the throw, since EVP_MD_CTX_free accepts null.
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1 &&
                    EVP_DigestUpdate(context, bytes.data(), bytes.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok) {
        throw std::runtime_error("OpenSSL digest failed");
    }
    return first_word(digest.data());
}

std::uint64_t gcrypt_hash(int algorithm, std::span<const std::byte> bytes) {
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, algorithm, 0) != GPG_ERR_NO_ERROR) {
        throw std::runtime_error("libgcrypt digest failed");
    }
    gcry_md_write(handle, bytes.data(), bytes.size());
    std::array<unsigned char, 8> digest{};
    // Copies at most eight bytes, so a shorter digest leaves the rest of the array zero; for CRC32
    // the length is 4, min(8, 4) copies four bytes, and the top four stay zero.
    std::memcpy(digest.data(), gcry_md_read(handle, algorithm),
                std::min<std::size_t>(digest.size(), gcry_md_get_algo_dlen(algorithm)));
    // The pointer from gcry_md_read belongs to the handle, so the copy has to happen before the
    // close.
    gcry_md_close(handle);
    return first_word(digest.data());
}

// Unkeyed, at libsodium's largest output length.
std::uint64_t sodium_blake2b(std::span<const std::byte> bytes) {
    crypto_generichash_state state;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_init(&state, nullptr, 0, digest.size());
    crypto_generichash_update(&state, as_uchar(bytes), bytes.size());
    crypto_generichash_final(&state, digest.data(), digest.size());
    return first_word(digest.data());
}

std::uint64_t libb2_blake2b(std::span<const std::byte> bytes) {
    blake2b_state state;
    std::array<std::uint8_t, BLAKE2B_OUTBYTES> digest{};
    blake2b_init(&state, digest.size());
    blake2b_update(&state, as_uchar(bytes), bytes.size());
    blake2b_final(&state, digest.data(), digest.size());
    return first_word(digest.data());
}

}  // namespace

// gcry_check_version also initialises libgcrypt, which is why main applies --gcrypt-deny before
// this call; sodium_init returns 1 when it has already run, so only a negative result counts as
// failure.
void initialise_peer_libraries() {
    if (gcry_check_version(nullptr) == nullptr || sodium_init() < 0) {
        throw std::runtime_error("library initialisation failed");
    }
}

// Returns a new vector on each call, so a caller may move the hash functions out of its own copy,
// as register_peers does.
std::vector<LibraryPeer> library_peers() {
    using enum HashAlgorithm;
    using Bytes = std::span<const std::byte>;
    // One algorithm can have several entries, one per library; callers pick entries by the
    // algorithm field.
    std::vector<LibraryPeer> peers = {
        {"openssl", Sha256, [](Bytes b) { return openssl_hash(EVP_sha256(), b); }},
        {"openssl", Md5, [](Bytes b) { return openssl_hash(EVP_md5(), b); }},
        {"openssl", Sha1, [](Bytes b) { return openssl_hash(EVP_sha1(), b); }},
        {"openssl", Sha512, [](Bytes b) { return openssl_hash(EVP_sha512(), b); }},
        {"openssl", Sha224, [](Bytes b) { return openssl_hash(EVP_sha224(), b); }},
        {"openssl", Sha384, [](Bytes b) { return openssl_hash(EVP_sha384(), b); }},
        {"openssl", Blake2, [](Bytes b) { return openssl_hash(EVP_blake2b512(), b); }},
        {"openssl", Sha3_256, [](Bytes b) { return openssl_hash(EVP_sha3_256(), b); }},
        {"openssl", Sha3_512, [](Bytes b) { return openssl_hash(EVP_sha3_512(), b); }},
        {"gcrypt", Sha256, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA256, b); }},
        {"gcrypt", Md5, [](Bytes b) { return gcrypt_hash(GCRY_MD_MD5, b); }},
        {"gcrypt", Sha1, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA1, b); }},
        {"gcrypt", Sha512, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA512, b); }},
        {"gcrypt", Crc32, [](Bytes b) { return gcrypt_hash(GCRY_MD_CRC32, b); }},
        {"gcrypt", Sha224, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA224, b); }},
        {"gcrypt", Sha384, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA384, b); }},
        {"gcrypt", Blake2, [](Bytes b) { return gcrypt_hash(GCRY_MD_BLAKE2B_512, b); }},
        {"gcrypt", Sha3_256, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA3_256, b); }},
        {"gcrypt", Sha3_512, [](Bytes b) { return gcrypt_hash(GCRY_MD_SHA3_512, b); }},
        {"isal", Crc32,
         [](Bytes b) { return std::uint64_t{crc32_gzip_refl(0, as_uchar(b), b.size())}; }},
        {"libdeflate", Crc32,
         [](Bytes b) { return std::uint64_t{libdeflate_crc32(0, b.data(), b.size())}; }},
        {"zlib", Crc32,
         [](Bytes b) {
             // crc32_z(0, Z_NULL, 0) gives zlib's initial CRC, which the outer call then extends
             // over the input.
             return std::uint64_t{crc32_z(crc32_z(0, Z_NULL, 0), as_uchar(b), b.size())};
         }},
        {"libsodium", Blake2, sodium_blake2b},
        {"libb2", Blake2, libb2_blake2b},
    };
    return peers;
}

}  // namespace hashgen
