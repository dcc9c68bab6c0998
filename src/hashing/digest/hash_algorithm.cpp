/*
 * Looks up display names and text lengths in a table indexed by the enum's ordinal. Computes
 * one-shot digests through DigestState, which aborts when every library refuses the algorithm.
 */
#include "hashing/digest/hash_algorithm.hpp"

#include "hashing/digest/digest_state.hpp"

namespace hashgen {

namespace {

struct AlgorithmInfo {
    std::string_view display_name;
    std::size_t text_length;
};

// Indexed by the algorithm's ordinal.
constexpr std::array<AlgorithmInfo, 10> kAlgorithmInfo = {{
    {"SHA-256", 64},
    {"MD5", 32},
    {"SHA-1", 40},
    {"SHA-512", 128},
    {"CRC32", 8},
    {"SHA-224", 56},
    {"SHA-384", 96},
    {"BLAKE2", 128},
    {"SHA3-256", 64},
    {"SHA3-512", 128},
}};

const AlgorithmInfo& info(HashAlgorithm algorithm) {
    // at() throws std::out_of_range for an ordinal past the table instead of reading beyond it.
    return kAlgorithmInfo.at(static_cast<std::size_t>(algorithm));
}

}  // namespace

std::string_view display_name(HashAlgorithm algorithm) {
    return info(algorithm).display_name;
}

std::size_t digest_text_length(HashAlgorithm algorithm) {
    return info(algorithm).text_length;
}

std::string digest_text(HashAlgorithm algorithm, std::span<const std::byte> bytes) {
    // The whole input goes in as one feed, so an input of at least kRaceMinimumPiece bytes races.
    DigestState state(algorithm);
    state.feed(bytes);
    return std::move(state).finish();
}

std::string digest_text(HashAlgorithm algorithm, std::string_view text) {
    return digest_text(algorithm, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace hashgen
