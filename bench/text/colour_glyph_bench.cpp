// Colour emoji through the toolkit's FreeType atlas builder (its
// misc/freetype source, colour loading on), against the stb builder the
// program uses, for the atlas the program starts with (DejaVu Sans, Latin-1
// and the symbols, 14 px):
// - Build/stb, Build/freetype: that atlas alone with each builder;
// - Build/freetype_emoji_14px: with U+1F600-1F64F of Noto Color Emoji merged
//   at the text's size (the colour font is bitmaps of one 109 px strike:
//   the builder gets no glyph at 14 px, only empty boxes);
// - Build/freetype_emoji_strike: the same at the strike's own size (glyphs
//   of 136 x 128 pixels, in colour, far larger than the text).
// Each case reports the colour glyph's size and how many of its pixels are
// coloured. Run: build/release/bench/text/colour_glyph_bench

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <misc/freetype/imgui_freetype.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr ImWchar kTextRanges[] = {0x20,   0xFF,   0x2022, 0x2022, 0x25AF, 0x25AF, 0x26A0, 0x26A0,
                                   0x2713, 0x2713, 0x2717, 0x2717, 0xFFFD, 0xFFFD, 0};
constexpr ImWchar kEmojiRanges[] = {0x1F600, 0x1F64F, 0};

struct AtlasDeleter {
    void operator()(ImFontAtlas* atlas) const { IM_DELETE(atlas); }
};

void BM_Build(benchmark::State& state, bool freetype, float emoji_size) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ImFontAtlas, AtlasDeleter> atlas(IM_NEW(ImFontAtlas)());
        if (freetype) {
            atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
        }
        ImFont* font = atlas->AddFontFromFileTTF(kDejaVu, 14.0f, nullptr, kTextRanges);
        if (emoji_size > 0.0f) {
            ImFontConfig merged;
            merged.MergeMode = true;
            merged.FontBuilderFlags =
                ImGuiFreeTypeBuilderFlags_LoadColor | ImGuiFreeTypeBuilderFlags_Bitmap;
            atlas->AddFontFromFileTTF(kEmoji, emoji_size, &merged, kEmojiRanges);
        }
        state.ResumeTiming();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &width, &height);  // builds, as the renderer asks
        state.PauseTiming();
        if (emoji_size > 0.0f) {
            const ImFontGlyph* glyph = font->FindGlyphNoFallback(0x1F600);
            int coloured = 0;
            for (int y = static_cast<int>(glyph->V0 * static_cast<float>(height));
                 y < static_cast<int>(glyph->V1 * static_cast<float>(height)); ++y) {
                for (int x = static_cast<int>(glyph->U0 * static_cast<float>(width));
                     x < static_cast<int>(glyph->U1 * static_cast<float>(width)); ++x) {
                    const unsigned char* p = pixels + 4 * (y * width + x);
                    coloured +=
                        p[3] > 0 && (std::abs(p[0] - p[1]) > 30 || std::abs(p[1] - p[2]) > 30);
                }
            }
            state.counters["glyph_w"] = glyph->X1 - glyph->X0;
            state.counters["glyph_h"] = glyph->Y1 - glyph->Y0;
            state.counters["coloured_px"] = coloured;
        }
        atlas.reset();
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_Build, stb, false, 0.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, freetype, true, 0.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, freetype_emoji_14px, true, 14.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, freetype_emoji_strike, true, 109.0f)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
