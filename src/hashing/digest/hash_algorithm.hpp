#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hashgen {

// The ordinal order is fixed: it indexes the display-name table and is what
// the algorithm buttons pass around.
enum class HashAlgorithm : std::uint8_t {
    Sha256 = 0,
    Md5 = 1,
    Sha1 = 2,
    Sha512 = 3,
    Crc32 = 4,
    Sha224 = 5,
    Sha384 = 6,
    Blake2 = 7,
    Sha3_256 = 8,
    Sha3_512 = 9,
};

inline constexpr std::array<HashAlgorithm, 10> kAllHashAlgorithms = {
    HashAlgorithm::Sha256,   HashAlgorithm::Md5,      HashAlgorithm::Sha1,   HashAlgorithm::Sha512,
    HashAlgorithm::Crc32,    HashAlgorithm::Sha224,   HashAlgorithm::Sha384, HashAlgorithm::Blake2,
    HashAlgorithm::Sha3_256, HashAlgorithm::Sha3_512,
};

// Caption of the algorithm's button and its name in status texts.
std::string_view display_name(HashAlgorithm algorithm);

// Length in characters of the algorithm's digest text.
std::size_t digest_text_length(HashAlgorithm algorithm);

// Lowercase hex digest of the whole byte sequence (CRC32: the value as
// exactly eight hex digits).
std::string digest_text(HashAlgorithm algorithm, std::span<const std::byte> bytes);
std::string digest_text(HashAlgorithm algorithm, std::string_view text);

}  // namespace hashgen
