/*
 * Builds the benchmark input from a 64-bit Mersenne Twister with a fixed seed, so every run hashes
 * identical bytes.
 */
#include "bench_input.hpp"

#include <cstdint>
#include <random>

namespace hashgen {

std::vector<std::byte> make_bench_input(std::size_t size) {
    std::vector<std::byte> bytes(size);
    std::mt19937_64 random(0x5eed);
    for (std::size_t at = 0; at < size; at += sizeof(std::uint64_t)) {
        const std::uint64_t word = random();
        // The bound on at + i cuts the last word short when size is not a multiple of eight.
        for (std::size_t i = 0; i < sizeof word && at + i < size; ++i) {
            bytes[at + i] = static_cast<std::byte>(word >> (8 * i));
        }
    }
    return bytes;
}

}  // namespace hashgen
