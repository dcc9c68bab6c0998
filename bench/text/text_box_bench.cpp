// A multi-line box holding 50 MB, drawn through headless Dear ImGui frames
// (layout and draw lists; no GPU), as one line and as many lines:
// - ours: the program's box (the kit's own text box, focused or not);
// - toolkit: the toolkit's own multi-line box alone, as the program drew it before.
// The CJK text (random ideographs, thousands of distinct characters) goes
// through the program's box with its glyph loading: the frames include
// taking the glyphs in sight into the font atlas.
// LongRun: "x" and 30 MB of blanks, tabs, ideographic spaces, carriage
// returns, combining marks or zero-width spaces (one visual line of 30 MB),
// against 30 MB of "x", in the same run.
// ModelEdit: the text model alone and with the layout following it (the
// field stays one std::string, so an edit moves the tail): typing a
// character, Backspace, Delete, pasting 1 KB and undoing at the start,
// middle and end of 50 MB (30 MB of blanks), each iteration one edit, in
// CPU time of the thread, with what the model and layout hold beyond the
// text; select all + Delete, then Undo.
// TailMove: a plain std::string gaining and losing a byte at the start of
// 50 MB, the floor under a start-of-text edit of the model.
// TextBoxTyping: a character typed a frame near the start of 50 MB, once
// laid out, against the toolkit's box. TextBoxIdle: frames without input
// once 50 MB are laid out.
// The "_shaper" and "arabic" cases give the box the program's line shaper
// and glyph painter: Latin is drawn as without them (measured against the
// same case without, in the same run); Arabic is shaped, and so is one
// 50 MB paragraph of mixed directions (every line in sight reordered).
// GlyphTakeIn: the time to take one new glyph into an atlas that already
// holds n added glyphs (the atlas is rebuilt whole), as when typing CJK.
// Each case reports the mean frame after the first, the first frame (which
// starts the layout) and the longest frame, each also in CPU time of the
// thread (the wall-clock time includes waiting for a core on a shared
// machine), and the address space the frames added beyond the text.
// Run: build/release/bench/text/text_box_bench

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/app_fonts.hpp"
#include "fonts/frame_glyphs.hpp"
#include "fonts/glyph_loader.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"
#include "shaped_text/label_shaping.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/ui.hpp"

namespace hashgen {
namespace {

constexpr std::size_t kTextBytes = std::size_t{50} << 20;

enum class Shape { OneLine, ManyLines, ManyLinesCjk, ManyLinesArabic, OneLineMixed };
// OursShaped: the program's box with the program's line shaper and glyph
// painter, which shape the lines that need it (right to left, joined).
enum class Box { Ours, OursShaped, Toolkit };

void append_utf8(std::string& text, unsigned int c) {
    char utf8[5] = {};
    ImTextCharToUtf8(utf8, c);
    text += utf8;
}

// Words of 2 to 9 letters (CJK: ideographs; mixed: Latin, Arabic, Hebrew
// and digit words in one paragraph); many lines: a line feed after about
// 70 bytes. Exactly kTextBytes long, whole characters.
std::string make_text(Shape shape) {
    std::string text;
    text.reserve(kTextBytes);
    std::uint32_t seed = 12345;
    std::size_t line = 0;
    while (text.size() + 64 < kTextBytes) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t letters = 2 + (seed >> 24) % 8;
        const std::size_t before = text.size();
        for (std::size_t i = 0; i < letters; ++i) {
            if (shape == Shape::ManyLinesCjk) {
                seed = seed * 1664525u + 1013904223u;
                append_utf8(text, 0x4E00u + (seed >> 8) % 0x5000u);
            } else if (shape == Shape::ManyLinesArabic) {
                seed = seed * 1664525u + 1013904223u;
                append_utf8(text, 0x0627u + (seed >> 8) % 36u);  // alef to yeh
            } else if (shape == Shape::OneLineMixed && (seed >> 20) % 4 == 1) {
                append_utf8(text, 0x0627u + (seed >> (i * 3)) % 36u);  // Arabic words
            } else if (shape == Shape::OneLineMixed && (seed >> 20) % 4 == 2) {
                append_utf8(text, 0x05D0u + (seed >> (i * 3)) % 27u);  // Hebrew words
            } else if (shape == Shape::OneLineMixed && (seed >> 20) % 4 == 3) {
                text.push_back(static_cast<char>('0' + (seed >> (i * 3)) % 10));
            } else {
                text.push_back(static_cast<char>('a' + (seed >> (i * 3)) % 26));
            }
        }
        line += text.size() - before + 1;
        if (shape != Shape::OneLine && shape != Shape::OneLineMixed && line > 70) {
            text.push_back('\n');
            line = 0;
        } else {
            text.push_back(' ');
        }
    }
    text.resize(kTextBytes, 'a');
    return text;
}

double address_space_mib() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    statm >> pages;
    return pages * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Bytes the allocator has handed out and not taken back, in MiB: what a
// structure holds, without the freed memory the allocator keeps mapped.
double heap_in_use_mib() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

struct ContextDeleter {
    void operator()(ImGuiContext* context) const { ImGui::DestroyContext(context); }
};

class Frames {
  public:
    Frames()
        : fonts_(build_app_fonts(1.0f)),
          context_(ImGui::CreateContext(fonts_.atlas.get())),
          glyphs_(*fonts_.atlas, *fonts_.app_fonts.body),
          shaping_faces_(glyphs_.faces(), fonts_.app_fonts.body->FontSize),
          label_shaping_(shaping_faces_),
          box_line_shaping_(shaping_faces_) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(550.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::StyleColorsDark();
    }

    // One frame, as the program lays it out; returns the box's rectangle.
    ImVec4 frame(Box box, std::string& text) {
        ImVec4 rect;
        lay_out_with_glyphs(
            glyphs_, missing_,
            [&] {
                ImGui::NewFrame();
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                ImGui::Begin("##bench", nullptr, ImGuiWindowFlags_NoDecoration);
                const float height =
                    4.0f * ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().FramePadding.y;
                if (box == Box::Ours || box == Box::OursShaped) {
                    Ui ui(nullptr, nullptr, nullptr, 1.0f, &missing_);
                    if (box == Box::OursShaped) {
                        ui.shape_labels(label_shaping_, glyphs_.glyphs_by_index());
                        ui.shape_box_lines(box_line_shaping_);
                    }
                    ui.multiline_text_box("input", text, 4);
                } else {
                    ImGui::InputTextMultiline("##input", &text, ImVec2(0.0f, height));
                }
                const ImVec2 min = ImGui::GetItemRectMin();
                const ImVec2 max = ImGui::GetItemRectMax();
                ImGui::End();
                ImGui::Render();
                rect = ImVec4(min.x, min.y, max.x, max.y);
            },
            [] {});  // no renderer to upload to
        return rect;
    }

    GlyphLoader& glyphs() { return glyphs_; }

  private:
    BuiltFonts fonts_;  // the context uses its atlas: declared first, outlives it
    std::unique_ptr<ImGuiContext, ContextDeleter> context_;
    GlyphLoader glyphs_;
    AtlasFaces shaping_faces_;
    LabelShaping label_shaping_;
    BoxLineShaping box_line_shaping_;
    MissingGlyphs missing_;
};

using Seconds = std::chrono::duration<double>;

// This thread's CPU time: the machine may be shared, wall-clock time then
// includes waiting for a core.
double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Draws frames of `text` in the box and reports their times and the address
// space they added beyond the text.
void measure_frames(benchmark::State& state, std::string& text, Box box, bool focused) {
    const std::size_t size = text.size();
    const double base = address_space_mib();
    double peak = base;
    Frames frames;
    ImGuiIO& io = ImGui::GetIO();
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = thread_cpu_seconds();
    const ImVec4 rect = frames.frame(box, text);
    const double first_cpu = thread_cpu_seconds() - start_cpu;
    const double first = Seconds(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, address_space_mib());
    if (focused) {
        // A click in the box: press, release, one frame more.
        io.MousePos = ImVec2((rect.x + rect.z) / 2.0f, (rect.y + rect.w) / 2.0f);
        io.MouseDown[0] = true;
        frames.frame(box, text);
        io.MouseDown[0] = false;
        frames.frame(box, text);
        frames.frame(box, text);
        peak = std::max(peak, address_space_mib());
    }
    double longest = first;
    double longest_cpu = first_cpu;
    for (auto _ : state) {
        const auto frame_start = std::chrono::steady_clock::now();
        const double frame_start_cpu = thread_cpu_seconds();
        frames.frame(box, text);
        longest_cpu = std::max(longest_cpu, thread_cpu_seconds() - frame_start_cpu);
        longest =
            std::max(longest, Seconds(std::chrono::steady_clock::now() - frame_start).count());
        peak = std::max(peak, address_space_mib());
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
    state.counters["longest_frame_cpu_ms"] = longest_cpu * 1000.0;
    state.counters["first_frame_ms"] = first * 1000.0;
    state.counters["first_frame_cpu_ms"] = first_cpu * 1000.0;
    state.counters["address_space_MiB"] = peak - base;
    state.counters["text_MiB"] = static_cast<double>(size) / 1048576.0;
    if (text.size() != size) {
        state.SkipWithError("the text changed");
    }
}

void TextBox(benchmark::State& state, Shape shape, Box box, bool focused) {
    std::string text = make_text(shape);
    measure_frames(state, text, box, focused);
}

// Typing into the box once its text is laid out: a character a frame at
// the caret a click put near the start of 50 MB; each iteration is the
// frame of one edit, in CPU time of the thread.
void TextBoxTyping(benchmark::State& state, Shape shape, Box box) {
    std::string text = make_text(shape);
    Frames frames;
    ImGuiIO& io = ImGui::GetIO();
    const ImVec4 rect = frames.frame(box, text);
    io.MousePos = ImVec2(rect.x + 20.0f, rect.y + 10.0f);
    io.MouseDown[0] = true;
    frames.frame(box, text);
    io.MouseDown[0] = false;
    for (int i = 0; i < 40; ++i) {  // laid out whole
        frames.frame(box, text);
    }
    const double base = address_space_mib();
    double peak = base;
    double longest_cpu = 0.0;
    int typed = 0;
    for (auto _ : state) {
        io.AddInputCharacter(static_cast<unsigned int>('a' + typed++ % 26));
        const double start_cpu = thread_cpu_seconds();
        frames.frame(box, text);
        const double cpu = thread_cpu_seconds() - start_cpu;
        state.SetIterationTime(cpu);
        longest_cpu = std::max(longest_cpu, cpu);
        peak = std::max(peak, address_space_mib());
    }
    state.counters["longest_frame_cpu_ms"] = longest_cpu * 1000.0;
    state.counters["address_space_MiB"] = peak - base;
    if (text.size() != kTextBytes + static_cast<std::size_t>(typed)) {
        state.SkipWithError("the characters did not go in");
    }
}

// The box left alone once its 50 MB are laid out, focused (a click in it)
// or not: each iteration a frame without input, in CPU time of the thread.
void TextBoxIdle(benchmark::State& state, Shape shape, bool focused, Box box) {
    std::string text = make_text(shape);
    Frames frames;
    ImGuiIO& io = ImGui::GetIO();
    const ImVec4 rect = frames.frame(box, text);
    if (focused) {
        io.MousePos = ImVec2(rect.x + 20.0f, rect.y + 10.0f);
        io.MouseDown[0] = true;
        frames.frame(box, text);
        io.MouseDown[0] = false;
    }
    for (int i = 0; i < 40; ++i) {  // laid out whole
        frames.frame(box, text);
    }
    double longest_cpu = 0.0;
    for (auto _ : state) {
        const double start_cpu = thread_cpu_seconds();
        frames.frame(box, text);
        const double cpu = thread_cpu_seconds() - start_cpu;
        state.SetIterationTime(cpu);
        longest_cpu = std::max(longest_cpu, cpu);
    }
    state.counters["longest_frame_cpu_ms"] = longest_cpu * 1000.0;
}

// "x" and 30 MB of a character that never ends a wrapped line (blanks hang
// past the line's end, the others add no width): one visual line of 30 MB,
// against 30 MB of "x" (which wraps into short lines), in the same run.
void LongRun(benchmark::State& state, const char* piece) {
    constexpr std::size_t kRunBytes = std::size_t{30} << 20;
    std::string text = "x";
    text.reserve(kRunBytes + 4);
    while (text.size() < kRunBytes) {
        text += piece;
    }
    measure_frames(state, text, Box::Ours, false);
}

// One pass over the whole text at the output box's width, each iteration.
void wrap_whole_text(benchmark::State& state, const std::string& text) {
    Frames frames;
    const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
    const TextMetrics metrics(font, font.FontSize);
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = wrap_line_starts(metrics, text, 330.0f, ~std::size_t{0}).size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

// The layout alone: one pass over the text at the output box's width.
void WrapLayout(benchmark::State& state, Shape shape) {
    wrap_whole_text(state, make_text(shape));
}
enum class Where { Start, Middle, End };
enum class Action { Type, Backspace, Delete, Paste1K, Undo };

std::string model_text(int shape) {
    if (shape == 3) {
        return std::string(std::size_t{30} << 20, ' ');  // 30 MB of blanks
    }
    return make_text(static_cast<Shape>(shape));
}

// The laid-out box a frame keeps: the model and the layout that follows it,
// at the output box's width.
struct EditedBox {
    explicit EditedBox(std::string& field, bool with_layout) : model(field), laid_out(with_layout) {
        if (laid_out) {
            const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
            metrics.emplace(font, font.FontSize);
            layout.reset(field, 330.0f, true);
            layout.follow(*metrics, field, model.version(), model.changes());
            while (layout.work(*metrics, field, std::size_t{1} << 30)) {
            }
        }
    }
    // After each edit, as a frame would: follow it, then a frame's piece.
    void follow() {
        if (laid_out) {
            layout.follow(*metrics, model.text(), model.version(), model.changes());
            layout.work(*metrics, model.text(), kFramePieceBytes);
        }
    }
    static constexpr std::size_t kFramePieceBytes = std::size_t{1} << 20;
    TextModel model;
    bool laid_out;
    std::optional<TextMetrics> metrics;
    TextLayout layout;
};

// range(0): the shape; range(1): 1 with the layout following each edit.
void ModelEdit(benchmark::State& state, Where where, Action action) {
    std::string field = model_text(static_cast<int>(state.range(0)));
    Frames frames;  // the font the layout measures with
    // What the model and the layout hold beyond the text (its index, its
    // lines, its history, the field's slack), at their peak, in heap bytes
    // in use.
    const double before_box = heap_in_use_mib();
    double beyond_text = 0;
    EditedBox box(field, state.range(1) == 1);
    beyond_text = heap_in_use_mib() - before_box;
    TextModel& model = box.model;
    const std::size_t at = where == Where::Start    ? 0
                           : where == Where::Middle ? field.size() / 2
                                                    : field.size();
    model.set_caret(at, false);
    const std::string kilobyte(1024, 'p');
    if (action == Action::Undo) {
        for (int i = 0; i < 1000; ++i) {
            model.type(i % 8 == 7 ? " " : "w");  // many undo groups
            box.follow();                        // a frame for each
        }
    }
    const double base = address_space_mib();
    double total = 0;
    double longest = 0;
    std::int64_t edits = 0;
    for (auto _ : state) {
        const double start = thread_cpu_seconds();
        switch (action) {
            case Action::Type:
                model.type("w");
                break;
            case Action::Backspace:
                if (model.caret() == 0) {
                    model.step(TextModel::Step::Right, false);
                }
                model.backspace();
                break;
            case Action::Delete:
                if (model.caret() == model.text().size()) {
                    model.step(TextModel::Step::Left, false);
                }
                model.delete_forward();
                break;
            case Action::Paste1K:
                model.insert(kilobyte);
                break;
            case Action::Undo:
                model.undo();
                break;
        }
        box.follow();
        const double spent = thread_cpu_seconds() - start;
        total += spent;
        longest = std::max(longest, spent);
        ++edits;
        beyond_text = std::max(beyond_text, heap_in_use_mib() - before_box);
    }
    state.counters["mean_edit_cpu_ms"] = total * 1000.0 / static_cast<double>(edits);
    state.counters["longest_edit_cpu_ms"] = longest * 1000.0;
    state.counters["address_space_MiB"] = address_space_mib() - base;
    state.counters["beyond_text_MiB"] = beyond_text;
}

// Select all + Delete in one frame (the layout following it), then Undo
// in the next; range(0): the shape, range(1): 1 with the layout.
void ModelSelectAllDelete(benchmark::State& state) {
    double delete_ms = 0;
    double undo_ms = 0;
    double beyond_text = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string field = model_text(static_cast<int>(state.range(0)));
        Frames frames;
        const double before_box = heap_in_use_mib();
        EditedBox box(field, state.range(1) == 1);
        box.model.select_all();
        state.ResumeTiming();
        double start = thread_cpu_seconds();
        box.model.erase_selection();
        box.follow();
        delete_ms = std::max(delete_ms, (thread_cpu_seconds() - start) * 1000.0);
        // The deleted text is kept once, for Undo.
        beyond_text = std::max(beyond_text, heap_in_use_mib() - before_box);
        start = thread_cpu_seconds();
        box.model.undo();
        box.follow();
        undo_ms = std::max(undo_ms, (thread_cpu_seconds() - start) * 1000.0);
        beyond_text = std::max(beyond_text, heap_in_use_mib() - before_box);
    }
    state.counters["delete_cpu_ms"] = delete_ms;
    state.counters["undo_cpu_ms"] = undo_ms;
    state.counters["beyond_text_MiB"] = beyond_text;
}
BENCHMARK(ModelSelectAllDelete)
    ->ArgNames({"shape", "layout"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void TailMove(benchmark::State& state) {
    std::string field = make_text(Shape::ManyLines);
    field.reserve(field.size() + 4096);
    for (auto _ : state) {
        const double start = thread_cpu_seconds();
        field.insert(field.begin(), 'w');
        field.erase(field.begin());
        state.counters["insert_and_erase_cpu_ms"] = (thread_cpu_seconds() - start) * 1000.0;
        benchmark::DoNotOptimize(field.data());
    }
}
BENCHMARK(TailMove)->Iterations(30)->Unit(benchmark::kMillisecond);

// Shapes: 0 one line, 1 many lines, 2 CJK, 3 30 MB of blanks; layout 0/1.
#define MODEL_EDIT_CASE(name, where, action)                         \
    BENCHMARK_CAPTURE(ModelEdit, name, Where::where, Action::action) \
        ->ArgNames({"shape", "layout"})                              \
        ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})                        \
        ->Iterations(30)                                             \
        ->Unit(benchmark::kMillisecond)

MODEL_EDIT_CASE(type_start, Start, Type);
MODEL_EDIT_CASE(type_middle, Middle, Type);
MODEL_EDIT_CASE(type_end, End, Type);
MODEL_EDIT_CASE(backspace_start, Start, Backspace);
MODEL_EDIT_CASE(backspace_middle, Middle, Backspace);
MODEL_EDIT_CASE(backspace_end, End, Backspace);
MODEL_EDIT_CASE(delete_start, Start, Delete);
MODEL_EDIT_CASE(delete_middle, Middle, Delete);
MODEL_EDIT_CASE(paste_1k_start, Start, Paste1K);
MODEL_EDIT_CASE(paste_1k_middle, Middle, Paste1K);
MODEL_EDIT_CASE(paste_1k_end, End, Paste1K);
MODEL_EDIT_CASE(undo_start, Start, Undo);
MODEL_EDIT_CASE(undo_middle, Middle, Undo);
MODEL_EDIT_CASE(undo_end, End, Undo);

BENCHMARK_CAPTURE(WrapLayout, one_line, Shape::OneLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WrapLayout, many_lines, Shape::ManyLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WrapLayout, many_lines_cjk, Shape::ManyLinesCjk)->Unit(benchmark::kMillisecond);

// Thai: words without blanks between them, a blank after a sentence of a
// few words, paragraphs of some 600 bytes; every line that does not end at
// a blank breaks between words found by ICU's dictionary. 4 MB.
void WrapLayoutThai(benchmark::State& state) {
    const char* const words[] = {"ประเทศ",  "ไทย", "มี",    "ประชากร", "มาก",  "และ",
                                 "วัฒนธรรม", "ที่",   "หลาก", "หลาย",    "ภาษา", "เป็น"};
    std::string text;
    std::uint32_t seed = 12345;
    std::size_t paragraph = 0;
    while (text.size() < (std::size_t{4} << 20)) {
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += words[(seed >> 16) % std::size(words)];
        }
        paragraph += 1;
        text += paragraph % 6 == 0 ? '\n' : ' ';
    }
    wrap_whole_text(state, text);
}
BENCHMARK(WrapLayoutThai)->Unit(benchmark::kMillisecond);

void GlyphTakeIn(benchmark::State& state) {
    Frames frames;
    const auto already = static_cast<unsigned int>(state.range(0));
    std::vector<char32_t> loaded;
    for (unsigned int i = 0; i < already; ++i) {
        loaded.push_back(0x4E00u + i);
    }
    frames.glyphs().add(loaded);
    char32_t next = 0x4E00u + already;
    for (auto _ : state) {
        const char32_t one[] = {next++};
        if (frames.glyphs().add(one) != GlyphLoader::Outcome::Added) {
            state.SkipWithError("the glyph was not added");
            break;
        }
    }
}
BENCHMARK(GlyphTakeIn)->Arg(0)->Arg(500)->Arg(2000)->Iterations(30)->Unit(benchmark::kMillisecond);

#define TEXT_BOX_CASE(name, shape, box, focused)                      \
    BENCHMARK_CAPTURE(TextBox, name, Shape::shape, Box::box, focused) \
        ->Unit(benchmark::kMillisecond)                               \
        ->UseRealTime()                                               \
        ->Iterations(10)

#define LONG_RUN_CASE(name, piece)          \
    BENCHMARK_CAPTURE(LongRun, name, piece) \
        ->Unit(benchmark::kMillisecond)     \
        ->UseRealTime()                     \
        ->Iterations(10)

// Interleaved with the "x" line it is measured against.
LONG_RUN_CASE(run_30mb_x, "x");
LONG_RUN_CASE(run_30mb_spaces, " ");
LONG_RUN_CASE(run_30mb_tabs, "\t");
LONG_RUN_CASE(run_30mb_ideographic_spaces, "\u3000");
LONG_RUN_CASE(run_30mb_x_again, "x");
LONG_RUN_CASE(run_30mb_carriage_returns, "\r");
LONG_RUN_CASE(run_30mb_combining_marks, "\u0301");
LONG_RUN_CASE(run_30mb_zero_width_spaces, "\u200B");

#define TYPING_CASE(name, shape, box)                              \
    BENCHMARK_CAPTURE(TextBoxTyping, name, Shape::shape, Box::box) \
        ->Unit(benchmark::kMillisecond)                            \
        ->UseManualTime()                                          \
        ->Iterations(20)

TYPING_CASE(one_line_ours, OneLine, Ours);
TYPING_CASE(many_lines_ours, ManyLines, Ours);
TYPING_CASE(many_lines_cjk_ours, ManyLinesCjk, Ours);
TYPING_CASE(many_lines_toolkit, ManyLines, Toolkit);
TYPING_CASE(many_lines_shaper, ManyLines, OursShaped);
TYPING_CASE(many_lines_arabic_shaped, ManyLinesArabic, OursShaped);
TYPING_CASE(one_line_mixed_shaped, OneLineMixed, OursShaped);

#define IDLE_CASE(name, shape, focused, box)                              \
    BENCHMARK_CAPTURE(TextBoxIdle, name, Shape::shape, focused, Box::box) \
        ->Unit(benchmark::kMillisecond)                                   \
        ->UseManualTime()                                                 \
        ->Iterations(30)

IDLE_CASE(one_line_unfocused, OneLine, false, Ours);
IDLE_CASE(many_lines_unfocused, ManyLines, false, Ours);
IDLE_CASE(many_lines_cjk_unfocused, ManyLinesCjk, false, Ours);
IDLE_CASE(many_lines_focused, ManyLines, true, Ours);
// Latin with the line shaper given (it shapes none of it), against the
// same without, in the same run; then a screen of Arabic, shaped.
IDLE_CASE(one_line_focused, OneLine, true, Ours);
IDLE_CASE(one_line_focused_shaper, OneLine, true, OursShaped);
IDLE_CASE(many_lines_focused_again, ManyLines, true, Ours);
IDLE_CASE(many_lines_focused_shaper, ManyLines, true, OursShaped);
IDLE_CASE(many_lines_arabic_focused_shaped, ManyLinesArabic, true, OursShaped);
IDLE_CASE(one_line_mixed_focused_shaped, OneLineMixed, true, OursShaped);

TEXT_BOX_CASE(one_line_ours_unfocused, OneLine, Ours, false);
TEXT_BOX_CASE(one_line_ours_focused, OneLine, Ours, true);
TEXT_BOX_CASE(many_lines_ours_unfocused, ManyLines, Ours, false);
TEXT_BOX_CASE(many_lines_ours_focused, ManyLines, Ours, true);
TEXT_BOX_CASE(many_lines_cjk_ours_unfocused, ManyLinesCjk, Ours, false);
TEXT_BOX_CASE(many_lines_cjk_ours_focused, ManyLinesCjk, Ours, true);
TEXT_BOX_CASE(one_line_toolkit_unfocused, OneLine, Toolkit, false);
TEXT_BOX_CASE(one_line_toolkit_focused, OneLine, Toolkit, true);
TEXT_BOX_CASE(many_lines_toolkit_unfocused, ManyLines, Toolkit, false);
TEXT_BOX_CASE(many_lines_toolkit_focused, ManyLines, Toolkit, true);

}  // namespace
}  // namespace hashgen

BENCHMARK_MAIN();
