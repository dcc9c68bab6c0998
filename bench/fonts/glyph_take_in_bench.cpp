// The first glyph taken in from a system font (a CJK ideograph: the font's
// file is found through fontconfig, read whole into memory, and the atlas
// rebuilt), against a glyph taken in from the fonts built into the program
// (the atlas rebuilt alone), in the same run. Each round starts from a fresh
// atlas; fontconfig's own set-up is paid once, before the rounds.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <vector>

#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"
#include "fonts/system_fonts.hpp"

namespace {

using namespace hashgen;

void take_in(benchmark::State& state, char32_t c) {
    SystemFonts warm_up;  // fontconfig reads its configuration and caches once
    benchmark::DoNotOptimize(warm_up.find(c));
    const std::vector<char32_t> wanted = {c};
    for (auto _ : state) {
        state.PauseTiming();
        const BuiltFonts built = build_app_fonts(1.0f);
        {
            GlyphLoader loader(*built.atlas, *built.app_fonts.body);
            state.ResumeTiming();
            benchmark::DoNotOptimize(loader.add(wanted));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void FromASystemFont(benchmark::State& state) {
    take_in(state, 0x4E00);
}
BENCHMARK(FromASystemFont)->Unit(benchmark::kMillisecond)->Iterations(30);

void FromTheBuiltInFonts(benchmark::State& state) {
    take_in(state, U'Ж');
}
BENCHMARK(FromTheBuiltInFonts)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
