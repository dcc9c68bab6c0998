// The two ways to shape and order a paragraph, on the same text and font:
// - ours: ICU's bidi levels and HarfBuzz directly (hashgen_shaping: levels,
//   runs, shaping, then the whole paragraph as one line in visual order);
// - raqm: libraqm 0.7 (FriBidi + HarfBuzz through FreeType faces), laid out
//   as one line, glyphs read back.
// Texts: a paragraph of about 4 KB of Latin, Arabic, Hebrew, Devanagari and
// mixed Latin/Hebrew/digits, each in a face that has all of it. Bytes per
// second are of UTF-8 text. Hostile: ours on 10,000 combining marks on one
// letter and on 1 MB of right-to-left overrides.
// Run: build/release/bench/text/shaping_engine_bench

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <raqm.h>

#include <string>
#include <vector>

#include "shaping/shaped_paragraph.hpp"
#include "shaping/shaping_face.hpp"

namespace {

constexpr float kPixelHeight = 16.0f;

struct Sample {
    const char* name;
    const char* font;
    const char* sentence;
};

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const Sample kSamples[] = {
    {"latin", kDejaVu, "The quick brown fox jumps over the lazy dog, 1234 times. "},
    {"arabic", "NotoSansArabic-Regular.ttf", "مرحبا بالعالم، هذه فقرة قصيرة للقياس. "},
    {"hebrew", "NotoSansHebrew-Regular.ttf", "שלום עולם, זוהי פסקה קצרה למדידה. "},
    {"devanagari", "NotoSansDevanagari-Regular.ttf", "नमस्ते दुनिया, यह मापने के लिए एक अनुच्छेद है। "},
    {"mixed", kDejaVu, "SHA-256: שלום 123 abc (עולם) def مرحبا 42. "},
};

std::string font_path(const Sample& sample) {
    const std::string font = sample.font;
    return font.front() == '/' ? font : std::string(kNoto) + font;
}

std::string paragraph_of(const Sample& sample) {
    std::string text;
    while (text.size() < 4096) {
        text += sample.sentence;
    }
    return text;
}

void BM_Ours(benchmark::State& state, const Sample& sample) {
    const std::string text = paragraph_of(sample);
    hashgen::FaceChain faces(hashgen::ShapingFace::from_file(font_path(sample), 0, kPixelHeight));
    for (auto _ : state) {
        const hashgen::ShapedParagraph paragraph(text, faces);
        hashgen::ShapedLine line = paragraph.shape_line(0, text.size());
        benchmark::DoNotOptimize(line.width);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_Raqm(benchmark::State& state, const Sample& sample) {
    const std::string text = paragraph_of(sample);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, font_path(sample).c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kPixelHeight)) != 0) {
        state.SkipWithError("FreeType could not open the font");
        return;
    }
    for (auto _ : state) {
        raqm_t* layout = raqm_create();
        raqm_set_text_utf8(layout, text.data(), text.size());
        raqm_set_freetype_face(layout, face);
        raqm_set_par_direction(layout, RAQM_DIRECTION_DEFAULT);
        if (!raqm_layout(layout)) {
            state.SkipWithError("raqm_layout failed");
        }
        std::size_t count = 0;
        raqm_glyph_t* glyphs = raqm_get_glyphs(layout, &count);
        int width = 0;
        for (std::size_t k = 0; k < count; ++k) {
            width += glyphs[k].x_advance;
        }
        benchmark::DoNotOptimize(width);
        raqm_destroy(layout);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

void BM_OursHostile(benchmark::State& state, std::string text) {
    hashgen::FaceChain faces(hashgen::ShapingFace::from_file(kDejaVu, 0, kPixelHeight));
    for (auto _ : state) {
        const hashgen::ShapedParagraph paragraph(text, faces);
        hashgen::ShapedLine line = paragraph.shape_line(0, text.size());
        benchmark::DoNotOptimize(line.width);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

const bool kRegistered = [] {
    for (const Sample& sample : kSamples) {
        benchmark::RegisterBenchmark((std::string("Shape/ours/") + sample.name).c_str(), BM_Ours,
                                     sample)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Shape/raqm/") + sample.name).c_str(), BM_Raqm,
                                     sample)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Hostile/ours/combining_marks", BM_OursHostile,
                                 "a" + repeated("\u0301", 20000))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Hostile/ours/rlo_megabyte", BM_OursHostile,
                                 repeated("\u202E", 1 << 20))
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
