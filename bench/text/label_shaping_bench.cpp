// What a shaped label costs a frame. The File Hash screen shows the chosen
// file's name on every frame; it is shaped once and kept by its text:
// - Label/kept: the same name frame after frame (a look-up by text);
// - Label/shaped_each_frame: a new name every frame (bidi, face choice and
//   HarfBuzz for each), what every frame would pay without keeping them;
// - Label/check_own_text: the quick check that lets the program's own
//   texts (Latin, its symbols) go by unshaped.
// Run: build/release/bench/text/label_shaping_bench

#include <benchmark/benchmark.h>

#include <string>

#include "fonts/font_faces.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/label_shaping.hpp"
#include "widgets/shaped_label.hpp"

namespace {

using namespace hashgen;

const std::string kName =
    "Selected: \u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9 \u0645\u0631\u062D\u0628\u0627 "
    "2026.txt";

void BM_Label(benchmark::State& state, bool each_frame) {
    FontFaces faces;
    AtlasFaces atlas_faces(faces, 14.0f);
    LabelShaping shaping(atlas_faces);
    shaping.shape(kName);  // faces found and read outside the timing
    unsigned frame = 0;
    std::string name = kName;
    for (auto _ : state) {
        if (each_frame) {
            // A different text each frame, never kept before.
            name.replace(name.size() - 8, 4, std::to_string(1000 + frame++ % 9000));
        }
        benchmark::DoNotOptimize(shaping.shape(name).width);
    }
}

void BM_CheckOwnText(benchmark::State& state) {
    const std::string text = "\u2713 64 MB allocated and ready";
    for (auto _ : state) {
        benchmark::DoNotOptimize(needs_shaping(text));
    }
}

BENCHMARK_CAPTURE(BM_Label, kept, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Label, shaped_each_frame, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckOwnText)->Name("Label/check_own_text")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
