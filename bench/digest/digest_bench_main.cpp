// Throughput of DigestState::feed ("ours/<algorithm>") next to each packaged
// library's own API ("<library>/<algorithm>") over the same buffer.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_input.hpp"
#include "hashing/digest_state.hpp"
#include "hashing/hash_algorithm.hpp"
#include "library_peers.hpp"

namespace hashgen {
namespace {

constexpr std::size_t kInputSize = std::size_t{256} << 20;

void set_throughput(benchmark::State& state, std::size_t bytes_per_iteration) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes_per_iteration));
}

void register_ours(std::span<const std::byte> input) {
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        const std::string name = "ours/" + std::string(display_name(algorithm));
        benchmark::RegisterBenchmark(name.c_str(), [input, algorithm](benchmark::State& state) {
            for (auto _ : state) {
                DigestState digest(algorithm);
                digest.feed(input);
                std::string text = std::move(digest).finish();
                benchmark::DoNotOptimize(text);
            }
            set_throughput(state, input.size());
        })->Unit(benchmark::kMillisecond);
    }
}

void register_peers(std::span<const std::byte> input) {
    for (LibraryPeer& peer : library_peers()) {
        const std::string name =
            std::string(peer.library) + "/" + std::string(display_name(peer.algorithm));
        benchmark::RegisterBenchmark(name.c_str(), [input, hash = std::move(peer.hash)](
                                                       benchmark::State& state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(hash(input));
            }
            set_throughput(state, input.size());
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace hashgen

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    hashgen::initialise_peer_libraries();
    const std::vector<std::byte> input = hashgen::make_bench_input(hashgen::kInputSize);
    hashgen::register_ours(input);
    hashgen::register_peers(input);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
