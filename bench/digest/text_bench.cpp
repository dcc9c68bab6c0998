// digest_text over short typed texts, as the Text Hash screen's buttons run
// it on the UI thread. text_paired.sh builds this against an earlier commit
// too and runs both in turns.

#include <benchmark/benchmark.h>

#include <string>

#include "hashing/digest/hash_algorithm.hpp"

namespace {

using namespace hashgen;

void register_texts() {
    for (const std::size_t length : {std::size_t{11}, std::size_t{1000}}) {
        for (HashAlgorithm algorithm : kAllHashAlgorithms) {
            const std::string name =
                "text" + std::to_string(length) + "/" + std::string(display_name(algorithm));
            benchmark::RegisterBenchmark(name.c_str(),
                                         [length, algorithm](benchmark::State& state) {
                                             const std::string text(length, 'a');
                                             for (auto _ : state) {
                                                 std::string digest = digest_text(algorithm, text);
                                                 benchmark::DoNotOptimize(digest);
                                             }
                                         });
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    register_texts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
