// What shaping a text box's lines costs a frame. A box shows about 25 lines
// of about 70 characters; each is shaped when first in sight and kept while
// it stays (a frame's budget is 16 ms):
// - Screen/<script>/cold: the 25 lines new to the shaper (a fresh shaper
//   each frame over faces already found and read: what scrolling a page, or
//   pasting, costs);
// - Screen/<script>/kept: the same 25 lines next frame (a look-up each);
// - BadLine/<case>: one line no one types, new to the shaper.
// Run: build/release/bench/text/line_shaping_bench

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_faces.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"

namespace {

using namespace hashgen;

// Also multiplies the iteration count in the items counter, so items per second means lines shaped
// per second.
constexpr std::size_t kScreenLines = 25;

// name goes into the registered benchmark names; right_to_left is the direction passed to every
// shape call for this script.
struct Script {
    const char* name;
    const char* sentence;  // about 70 characters
    bool right_to_left;
};

const Script kScripts[] = {
    {"Latin", "The quick brown fox jumps over the lazy dog while the digest is computed", false},
    {"Arabic",
     "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0647\u0630\u0627 "
     "\u0646\u0635 \u0639\u0631\u0628\u064A \u0637\u0648\u064A\u0644 "
     "\u0644\u0627\u062E\u062A\u0628\u0627\u0631 \u062A\u0634\u0643\u064A\u0644 "
     "\u0627\u0644\u062D\u0631\u0648\u0641 \u0641\u064A \u0633\u0637\u0631 "
     "\u0648\u0627\u062D\u062F "
     "\u0645\u0646 \u0627\u0644\u0645\u0631\u0628\u0639",
     true},
    {"Hebrew",
     "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4\u05D5 "
     "\u05D8\u05E7\u05E1\u05D8 "
     "\u05E2\u05D1\u05E8\u05D9 \u05D0\u05E8\u05D5\u05DA \u05DC\u05D1\u05D3\u05D9\u05E7\u05EA "
     "\u05E2\u05D9\u05E6\u05D5\u05D1 \u05D4\u05D0\u05D5\u05EA\u05D9\u05D5\u05EA "
     "\u05D1\u05E9\u05D5\u05E8\u05D4 \u05D0\u05D7\u05EA \u05E9\u05DC "
     "\u05D4\u05EA\u05D9\u05D1\u05D4",
     true},
    {"Mixed",
     "SHA-256: \u05E9\u05DC\u05D5\u05DD 123 abc \u0645\u0631\u062D\u0628\u0627 (test) "
     "\u05E2\u05D5\u05DC\u05DD 456 def \u0628\u0627\u0644\u0639\u0627\u0644\u0645 [x] end of line",
     false},
    {"Devanagari",
     "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u092F\u0939 "
     "\u090F\u0915 \u0932\u0902\u092C\u093E \u0939\u093F\u0902\u0926\u0940 \u092A\u093E\u0920 "
     "\u0939\u0948 \u091C\u094B \u092A\u0902\u0915\u094D\u0924\u093F \u092E\u0947\u0902 "
     "\u0905\u0915\u094D\u0937\u0930\u094B\u0902 \u0915\u0940 \u091C\u093E\u0901\u091A "
     "\u0915\u0930\u0924\u093E \u0939\u0948",
     false},
    {"Thai",
     "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01 "
     "\u0E19\u0E35\u0E48\u0E04\u0E37\u0E2D\u0E02\u0E49\u0E2D\u0E04\u0E27\u0E32\u0E21\u0E20\u0E32"
     "\u0E29\u0E32\u0E44\u0E17\u0E22\u0E17\u0E35\u0E48\u0E22\u0E32\u0E27\u0E2A\u0E33\u0E2B\u0E23"
     "\u0E31\u0E1A \u0E17\u0E14\u0E2A\u0E2D\u0E1A\u0E01\u0E32\u0E23\u0E08\u0E31\u0E14\u0E23\u0E39"
     "\u0E1B\u0E15\u0E31\u0E27\u0E2D\u0E31\u0E01\u0E29\u0E23 \u0E43\u0E19\u0E1A\u0E23\u0E23\u0E17"
     "\u0E31\u0E14",
     false},
    {"Emoji",
     "hi \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7 \U0001F600 ok "
     "\U0001F44D\U0001F3FD \U0001F389 text \u2764\uFE0F \U0001F1EF\U0001F1F5 more \U0001F642 words "
     "\U0001F469\u200D\U0001F4BB end \U0001F680 and \U0001F30D the",
     false},
};

// 25 different lines: the sentence's words turned round by one each line,
// and the line's number (a sentence of few words comes round again).
std::vector<std::string> screen_of(std::string_view sentence) {
    // Splits on single spaces and keeps empty words, so doubled, leading or trailing spaces give
    // empty entries.
    std::vector<std::string_view> words;
    // The <= bound pushes one word even for an empty sentence, so words is never empty and the
    // modulo below never divides by zero.
    for (std::size_t at = 0; at <= sentence.size();) {
        const std::size_t space = std::min(sentence.find(' ', at), sentence.size());
        words.push_back(sentence.substr(at, space - at));
        at = space + 1;
    }
    std::vector<std::string> lines;
    for (std::size_t line = 0; line < kScreenLines; ++line) {
        std::string text;
        for (std::size_t k = 0; k < words.size(); ++k) {
            text += words[(line + k) % words.size()];
            text += " ";
        }
        // The number keeps all 25 lines distinct even when the rotation comes round, as it does
        // after as many lines as there are words.
        text += std::to_string(line);
        lines.push_back(text);
    }
    return lines;
}

// Used for main's large inputs; a three-byte UTF-8 code point repeated 1'000'000 / 3 = 333333
// times gives 999999 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The faces found and read before the timing, as after the first frames.
struct Faces {
    // Declared before atlas because members initialise in declaration order, and atlas is built
    // over font_faces.
    FontFaces font_faces;
    AtlasFaces atlas{font_faces, 14.0f};
    // The warm-up shaper dies at the end of the constructor; faces it found and read stay with the
    // atlas faces, but nothing it shaped is left to the shapers that are timed.
    explicit Faces(const std::vector<std::string>& lines, bool right_to_left) {
        BoxLineShaping warm_up(atlas);
        for (const std::string& line : lines) {
            warm_up.shape(line, right_to_left);
        }
    }
};

// Both variants shape the lines once before the loop. Only the kept variant reuses that shaper;
// the cold one times a new BoxLineShaping each iteration, including its construction and
// destruction.
void BM_Screen(benchmark::State& state, const Script& script, bool kept) {
    const std::vector<std::string> lines = screen_of(script.sentence);
    Faces faces(lines, script.right_to_left);
    BoxLineShaping shaping(faces.atlas);
    for (const std::string& line : lines) {
        shaping.shape(line, script.right_to_left);
    }
    for (auto _ : state) {
        if (kept) {
            for (const std::string& line : lines) {
                benchmark::DoNotOptimize(shaping.shape(line, script.right_to_left).width);
            }
        } else {
            BoxLineShaping fresh(faces.atlas);
            for (const std::string& line : lines) {
                benchmark::DoNotOptimize(fresh.shape(line, script.right_to_left).width);
            }
        }
    }
    // Counts 25 lines per iteration in both variants.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kScreenLines));
}

// The faces are warmed by a left-to-right pass only. Each iteration shapes the line in both
// directions with a new shaper, so neither pass finds it already kept.
void BM_BadLine(benchmark::State& state, const std::string& line) {
    Faces faces({line}, false);
    for (auto _ : state) {
        BoxLineShaping fresh(faces.atlas);
        benchmark::DoNotOptimize(fresh.shape(line, false).width);
        benchmark::DoNotOptimize(fresh.shape(line, true).width);
    }
    // Counts both passes; the 999999-byte line, for example, adds 1999998 bytes per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * line.size()));
}

}  // namespace

// Registering before benchmark::Initialize still lets --benchmark_filter select among these names,
// because the filter is applied when RunSpecifiedBenchmarks runs.
int main(int argc, char** argv) {
    // kScripts has static storage, so the lambdas' reference to script outlives registration and
    // is still valid when the benchmarks run.
    for (const Script& script : kScripts) {
        for (const bool kept : {false, true}) {
            benchmark::RegisterBenchmark(
                (std::string("Screen/") + script.name + (kept ? "/kept" : "/cold")).c_str(),
                [&script, kept](benchmark::State& state) { BM_Screen(state, script, kept); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    // Each shaped in both directions.
    static const std::pair<const char*, std::string> kBadLines[] = {
        {"unpaired_controls",
         repeat("a\u202Ab\u202E\u05D0c\u202C\u202C\u2066d\u2069\u2069\u2067\u05D1 ", 8)},
        {"10000_marks_on_a_letter", "a" + repeat("\u0301", 10'000) + "b"},
        {"1MB_of_RLO", repeat("\u202E", 1'000'000 / 3)},
        {"1MB_of_mixed_words", repeat("ab \u05D0\u05D1 \u0645\u0631 12 ", 1'000'000 / 20)},
    };
    // kBadLines is static for the same reason: each lambda keeps a reference to its line until the
    // runs after this loop.
    for (const auto& [name, line] : kBadLines) {
        benchmark::RegisterBenchmark(
            (std::string("BadLine/") + name).c_str(),
            [&line = line](benchmark::State& state) { BM_BadLine(state, line); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
