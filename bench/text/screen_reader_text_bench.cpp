// A text box of 50 MB (many lines) with the screen reader's tree fed from
// each frame's record, as the program runs with the accessibility bridge on:
// each iteration one keystroke (a character typed at the start, middle or
// end) and its frame, then the tree's update, in CPU time of the thread.
// - edits: the box tells its edits in characters and the tree announces
//   them where they are (the program's path);
// - compared: the record without its edits, so the tree compares the text
//   with what it kept (size, ends) and counts its characters, as it does for
//   a text written from outside the box;
// - before: the tree as it was before the box told its edits: the text
//   compared by size and ends and, when changed, counted a byte at a time
//   twice (once for the event, once to keep), the rest of the update alike.
// NewText: the first frame of a box that shows a new 50 MB text, with the
// tree's first look at it (ours counts its characters once, eight bytes at
// a time; before: a byte at a time), and without a screen reader (the box's
// own first frame: the text checked, given room, its lines indexed).
// Run: build/release/bench/text/screen_reader_text_bench

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "accessibility/accessible_tree.hpp"
#include "fonts/app_fonts.hpp"
#include "fonts/frame_glyphs.hpp"
#include "fonts/glyph_loader.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/text_box/text_box.hpp"
#include "widgets/ui.hpp"

namespace hashgen {
namespace {

constexpr std::size_t kTextBytes = std::size_t{50} << 20;

// Words of 2 to 9 letters, a line feed after about 70 bytes, every 16th
// word in CJK (characters of three bytes), exactly kTextBytes long.
std::string make_text() {
    std::string text;
    text.reserve(kTextBytes);
    std::uint32_t seed = 12345;
    std::size_t line = 0;
    std::size_t words = 0;
    while (text.size() + 64 < kTextBytes) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t letters = 2 + (seed >> 24) % 8;
        const std::size_t before = text.size();
        for (std::size_t i = 0; i < letters; ++i) {
            if (words % 16 == 15) {
                text += "\u4E16";
            } else {
                text.push_back(static_cast<char>('a' + (seed >> (i * 3)) % 26));
            }
        }
        ++words;
        line += text.size() - before + 1;
        if (line > 70) {
            text.push_back('\n');
            line = 0;
        } else {
            text.push_back(' ');
        }
    }
    text.resize(kTextBytes, 'a');
    return text;
}

double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum class Tell { Edits, Compared, Before, NoReader };
enum class Where { Start, Middle, End };

// The tree's text comparison before the box told its edits, for a text
// over 1 MiB: size and 4 KiB ends kept; a change counted a byte at a time
// for the event and again to keep.
class BeforeSnapshot {
  public:
    void take(std::string_view text) {
        const std::size_t ends = std::min<std::size_t>(4096, text.size());
        const bool same = taken_ && text.size() == size_ && head_ == text.substr(0, ends) &&
                          tail_ == text.substr(text.size() - ends);
        if (same) {
            return;
        }
        if (taken_) {
            benchmark::DoNotOptimize(count(text));  // the event's inserted count
        }
        taken_ = true;
        size_ = text.size();
        characters_ = count(text);
        head_.assign(text.substr(0, ends));
        tail_.assign(text.substr(text.size() - ends));
    }
    long characters() const { return characters_; }

  private:
    static long count(std::string_view text) {
        return static_cast<long>(std::count_if(text.begin(), text.end(), [](char byte) {
            return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
        }));
    }
    bool taken_ = false;
    std::size_t size_ = 0;
    long characters_ = 0;
    std::string head_;
    std::string tail_;
};

struct ContextDeleter {
    void operator()(ImGuiContext* context) const { ImGui::DestroyContext(context); }
};

// Frames of one recorded box, as the program's loop draws them with the
// bridge on (the record refers to the field), each handed to the tree.
class ReaderFrames {
  public:
    explicit ReaderFrames(Tell tell)
        : tell_(tell),
          fonts_(build_app_fonts(1.0f)),
          context_(ImGui::CreateContext(fonts_.atlas.get())),
          glyphs_(*fonts_.atlas, *fonts_.app_fonts.body) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(550.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::StyleColorsDark();
    }

    void frame(std::string& text) {
        lay_out_with_glyphs(
            glyphs_, missing_,
            [&] {
                ImGui::NewFrame();
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                ImGui::Begin("##bench", nullptr, ImGuiWindowFlags_NoDecoration);
                widgets_.clear();
                Ui ui(tell_ == Tell::NoReader ? nullptr : &widgets_, nullptr, nullptr, 1.0f,
                      &missing_);
                ui.refer_to_fields();
                ui.multiline_text_box("input", text, 4);
                ImGui::End();
                ImGui::Render();
            },
            [] {});
        if (tell_ == Tell::NoReader) {
            return;
        }
        WidgetRecord& box = widgets_.back();
        if (tell_ != Tell::Edits) {
            box.text_version = 0;
            box.edits_known = false;
            box.edits.clear();
        }
        if (tell_ == Tell::Before) {
            box.field = nullptr;  // the text goes through the old comparison instead
            before_.take(text);
        }
        tree_.update(widgets_, {0, 0, 550, 600, true});
    }

    const WidgetRecord& box() const { return widgets_.back(); }

  private:
    Tell tell_;
    BuiltFonts fonts_;  // the context uses its atlas: declared first, outlives it
    std::unique_ptr<ImGuiContext, ContextDeleter> context_;
    GlyphLoader glyphs_;
    MissingGlyphs missing_;
    WidgetRecordList widgets_;
    accessibility::AccessibleTree tree_{"bench", "bench"};
    BeforeSnapshot before_;
};

void Keystroke(benchmark::State& state, Where where, Tell tell) {
    std::string text = make_text();
    ReaderFrames frames(tell);
    ImGuiIO& io = ImGui::GetIO();
    frames.frame(text);
    const WidgetRect rect = frames.box().rect;
    io.MousePos = ImVec2(rect.x + 20.0f, rect.y + 10.0f);
    io.MouseDown[0] = true;
    frames.frame(text);
    io.MouseDown[0] = false;
    for (int i = 0; i < 40; ++i) {  // laid out whole
        frames.frame(text);
    }
    const long characters = static_cast<long>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    const long at = where == Where::Start    ? 0
                    : where == Where::Middle ? characters / 2
                                             : characters;
    select_in_text_box(frames.box().box_id, text, at, at);
    frames.frame(text);
    frames.frame(text);
    double longest_cpu = 0.0;
    int typed = 0;
    for (auto _ : state) {
        io.AddInputCharacter(static_cast<unsigned int>('a' + typed++ % 26));
        const double start_cpu = thread_cpu_seconds();
        frames.frame(text);
        const double cpu = thread_cpu_seconds() - start_cpu;
        state.SetIterationTime(cpu);
        longest_cpu = std::max(longest_cpu, cpu);
    }
    state.counters["longest_frame_cpu_ms"] = longest_cpu * 1000.0;
    if (text.size() != kTextBytes + static_cast<std::size_t>(typed)) {
        state.SkipWithError("the characters did not go in");
    }
}

void NewText(benchmark::State& state, Tell tell) {
    const std::string made = make_text();
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = made;
        auto frames = std::make_unique<ReaderFrames>(tell);
        state.ResumeTiming();
        const double start_cpu = thread_cpu_seconds();
        frames->frame(text);
        state.SetIterationTime(thread_cpu_seconds() - start_cpu);
        state.PauseTiming();
        frames.reset();
        text = std::string();
        state.ResumeTiming();
    }
}

#define KEYSTROKE_CASE(name, where, tell)                        \
    BENCHMARK_CAPTURE(Keystroke, name, Where::where, Tell::tell) \
        ->Unit(benchmark::kMillisecond)                          \
        ->UseManualTime()                                        \
        ->Iterations(20)

// Each place with its peers, side by side.
KEYSTROKE_CASE(start_edits, Start, Edits);
KEYSTROKE_CASE(start_compared, Start, Compared);
KEYSTROKE_CASE(start_before, Start, Before);
KEYSTROKE_CASE(middle_edits, Middle, Edits);
KEYSTROKE_CASE(middle_compared, Middle, Compared);
KEYSTROKE_CASE(middle_before, Middle, Before);
KEYSTROKE_CASE(end_edits, End, Edits);
KEYSTROKE_CASE(end_compared, End, Compared);
KEYSTROKE_CASE(end_before, End, Before);

BENCHMARK_CAPTURE(NewText, ours, Tell::Edits)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(NewText, no_reader, Tell::NoReader)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(NewText, before, Tell::Before)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace hashgen

BENCHMARK_MAIN();
