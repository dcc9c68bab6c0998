// Throughput of DigestState::feed ("ours/<algorithm>", labelled with the
// library the state chose on this CPU) next to each packaged library's own
// API ("<library>/<algorithm>") over the same buffer.
//
//   digest_bench [benchmark flags]
//   digest_bench --races=N             N races per algorithm, as the file
//                                      worker's first 16 MiB piece runs them:
//                                      which library won how often
//   digest_bench --paired=N            N rounds per algorithm of ours and
//                                      every library back to back over the
//                                      same 256 MiB: ours / each library
//   --gcrypt-deny=intel-shaext,...     hides CPU features from libgcrypt
//                                      (OPENSSL_ia32cap does it for OpenSSL)

#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench_input.hpp"
#include "hashing/digest/digest_state.hpp"
#include "hashing/digest/hash_algorithm.hpp"
#include "library_peers.hpp"

namespace hashgen {
namespace {

constexpr std::size_t kInputSize = std::size_t{256} << 20;
constexpr std::size_t kFilePiece = std::size_t{16} << 20;

void set_throughput(benchmark::State& state, std::size_t bytes_per_iteration) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes_per_iteration));
}

// "OpenSSL", or "OpenSSL 5 libsodium 1" when the iterations chose differently.
std::string choice_label(const std::map<std::string_view, int>& chosen) {
    if (chosen.size() == 1) {
        return std::string(chosen.begin()->first);
    }
    std::string label;
    for (const auto& [library, count] : chosen) {
        label += (label.empty() ? "" : " ") + std::string(library) + " " + std::to_string(count);
    }
    return label;
}

void register_ours(std::span<const std::byte> input) {
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        const std::string name = "ours/" + std::string(display_name(algorithm));
        benchmark::RegisterBenchmark(name.c_str(), [input, algorithm](benchmark::State& state) {
            std::map<std::string_view, int> chosen;
            for (auto _ : state) {
                DigestState digest(algorithm);
                digest.feed(input);
                ++chosen[digest.library()];
                std::string text = std::move(digest).finish();
                benchmark::DoNotOptimize(text);
            }
            set_throughput(state, input.size());
            state.SetLabel(choice_label(chosen));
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

// Each race starts a state on a first piece as long as the application's
// default buffer; prints "<algorithm>\t<library> <wins> ..." per algorithm.
void report_races(std::span<const std::byte> input, int races) {
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        std::map<std::string_view, int> chosen;
        for (int race = 0; race < races; ++race) {
            DigestState digest(algorithm);
            digest.feed(input.first(kFilePiece));
            ++chosen[digest.library()];
        }
        std::printf("%s\t%s\n", std::string(display_name(algorithm)).c_str(),
                    choice_label(chosen).c_str());
    }
}

// CPU time of this thread: time spent waiting for a core does not count.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each round runs ours and every library of the algorithm once over the
// same bytes, back to back, the order rotating; load that comes and goes
// weighs on a whole round alike. Prints "<algorithm>\t<library>=<ours speed
// / its speed, median over the rounds>\t..." per algorithm.
void report_paired(std::span<const std::byte> input, int rounds) {
    const std::span<const std::byte> bytes = input;
    std::vector<LibraryPeer> peers = library_peers();
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        std::vector<std::string_view> names = {"ours"};
        std::vector<std::function<void()>> runs = {[bytes, algorithm] {
            DigestState digest(algorithm);
            digest.feed(bytes);
            std::string text = std::move(digest).finish();
            benchmark::DoNotOptimize(text);
        }};
        for (LibraryPeer& peer : peers) {
            if (peer.algorithm == algorithm) {
                names.push_back(peer.library);
                runs.push_back([bytes, &peer] { benchmark::DoNotOptimize(peer.hash(bytes)); });
            }
        }
        std::vector<std::vector<double>> ratios(runs.size());
        std::vector<double> took(runs.size());
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t turn = 0; turn < runs.size(); ++turn) {
                const std::size_t run = (static_cast<std::size_t>(round) + turn) % runs.size();
                const double start = thread_seconds();
                runs[run]();
                took[run] = thread_seconds() - start;
            }
            for (std::size_t run = 1; run < runs.size(); ++run) {
                ratios[run].push_back(took[run] / took[0]);
            }
        }
        std::printf("%s", std::string(display_name(algorithm)).c_str());
        for (std::size_t run = 1; run < runs.size(); ++run) {
            std::printf("\t%s=%.4f", std::string(names[run]).c_str(), median(ratios[run]));
        }
        std::printf("\n");
    }
}

}  // namespace
}  // namespace hashgen

int main(int argc, char** argv) {
    int races = 0;
    int paired = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--races=")) {
            races = std::atoi(argv[i] + 8);
        } else if (arg.starts_with("--paired=")) {
            paired = std::atoi(argv[i] + 9);
        } else if (arg.starts_with("--gcrypt-deny=")) {
            // Only before libgcrypt initialises: nothing has touched it yet.
            gcry_control(GCRYCTL_DISABLE_HWF, argv[i] + 14, nullptr);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    hashgen::initialise_peer_libraries();
    const std::vector<std::byte> input = hashgen::make_bench_input(hashgen::kInputSize);
    if (races > 0) {
        hashgen::report_races(input, races);
        return 0;
    }
    if (paired > 0) {
        hashgen::report_paired(input, paired);
        return 0;
    }
    hashgen::register_ours(input);
    hashgen::register_peers(input);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
