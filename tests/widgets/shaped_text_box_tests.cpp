// Text boxes with a line shaper: lines that need it are shaped and drawn by
// glyph, right-to-left paragraphs end at the box's right edge, and the
// caret, the selection, clicks and a screen reader's character extents
// follow the shaped line's clusters. A stand-in shaper lays every
// character out as one cluster 10 pixels wide, mirrored in a right-to-left
// line, so each place is known; Latin lines never reach it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "support/headless_ui.hpp"
#include "widgets/glyph_painter.hpp"
#include "widgets/shaped_label.hpp"
#include "widgets/text_box/line_shaper.hpp"
#include "widgets/text_box/paragraph_direction.hpp"
#include "widgets/text_box/shaped_line_spans.hpp"
#include "widgets/text_box/text_box.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;

constexpr float kWidth = 10.0f;  // of every character the stand-in shapes

// Each character one cluster, left to right or mirrored.
class MirroringShaper final : public LineShaper {
  public:
    struct Call {
        std::string line;
        bool right_to_left = false;
    };

    const ShapedBoxLine& shape(std::string_view line, bool right_to_left) override {
        calls.push_back({std::string(line), right_to_left});
        shaped_ = ShapedBoxLine{};
        shaped_.right_to_left = right_to_left;
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < line.size(); ++at) {
            if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) {
                starts.push_back(at);
            }
        }
        const std::size_t count = starts.size();
        for (std::size_t slot = 0; slot < count; ++slot) {
            const std::size_t i = right_to_left ? count - 1 - slot : slot;
            const std::size_t end = i + 1 < count ? starts[i + 1] : line.size();
            const float left = kWidth * static_cast<float>(slot);
            shaped_.clusters.push_back({starts[i], end, left, left + kWidth, right_to_left});
            shaped_.glyphs.push_back({0, static_cast<std::uint32_t>(i), left, 0.0f});
        }
        shaped_.width = kWidth * static_cast<float>(count);
        return shaped_;
    }

    ShapedCaret caret(const ShapedBoxLine& line, std::size_t offset) const override {
        const auto before = static_cast<float>(
            std::count_if(line.clusters.begin(), line.clusters.end(),
                          [&](const ShapedCluster& cluster) { return cluster.end <= offset; }));
        const float strong = line.right_to_left ? line.width - before * kWidth : before * kWidth;
        return {strong, offset == split_at ? strong - 25.0f : strong};
    }

    std::size_t offset_at(const ShapedBoxLine& line, float x) const override {
        const std::vector<ShapedCluster>& clusters = line.clusters;
        if (clusters.empty()) {
            return 0;
        }
        const auto slot = static_cast<std::size_t>(
            std::clamp(std::round(x / kWidth), 0.0f, static_cast<float>(clusters.size())));
        if (!line.right_to_left) {
            return slot < clusters.size() ? clusters[slot].begin : clusters.back().end;
        }
        return slot < clusters.size() ? clusters[slot].end : clusters.back().begin;
    }

    std::vector<Call> calls;
    std::size_t split_at = std::string::npos;  // where the weak caret stands apart

  private:
    ShapedBoxLine shaped_;
};

class CountingPainter final : public GlyphPainter {
  public:
    void draw_line(ImDrawList&, ImVec2, std::span<const PlacedGlyph> glyphs, ImU32) override {
        ++lines;
        drawn += glyphs.size();
    }
    int lines = 0;
    std::size_t drawn = 0;
};

class NoLabels final : public LabelShaper {
  public:
    const ShapedLabel& shape(std::string_view) override { return label_; }

  private:
    ShapedLabel label_;
};

struct Bar {
    float x = 0.0f;
    float height = 0.0f;
};

class ShapedTextBox : public testing::Test {
  protected:
    void SetUp() override {
        ui.replace_update([this](Ui& draw) {
            draw.shape_labels(labels, painter);
            draw.shape_box_lines(shaper);
            draw.multiline_text_box("lines", lines, 4);
            draw.text_box("line", line);
        });
        ImGui::GetIO().MouseDoubleClickTime = 0.3f;
        ui.frame();
    }

    const WidgetRecord& box(const char* id) { return ui.must_find_text_box(id); }

    // Where right-to-left lines end in box `id`: its text's right edge, less
    // the pixel kept for a caret there.
    float text_right(const char* id = "lines") {
        const WidgetRecord& shown = box(id);
        return shown.rect.x + shown.rect.width - ImGui::GetStyle().FramePadding.x - 1.0f;
    }

    void press(ImVec2 point, int button = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = point;
        io.MouseDown[button] = true;
        ui.frame();
        io.MouseDown[button] = false;
        ui.frame();
        ui.frames(30);  // the next click is one of its own
    }

    // Focuses the multi-line box and puts its caret at character `at`.
    void caret_to(long at) {
        const WidgetRecord& lines_box = box("lines");
        if (!lines_box.focused) {
            press(ImVec2(lines_box.rect.x + 4.0f, lines_box.rect.y + 4.0f));
        }
        select_in_text_box(box("lines").box_id, lines, at, at);
        ui.frame();
    }

    // Vertices of the last frame in `colour` within box `id`.
    std::vector<ImVec2> vertices(ImU32 colour, const char* id = "lines") {
        const WidgetRecord& lines_box = box(id);
        std::vector<ImVec2> found;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list) {
            for (const ImDrawVert& vertex : data->CmdLists[list]->VtxBuffer) {
                if (vertex.col == colour && vertex.pos.x >= lines_box.rect.x &&
                    vertex.pos.x <= lines_box.rect.x + lines_box.rect.width &&
                    vertex.pos.y >= lines_box.rect.y &&
                    vertex.pos.y <= lines_box.rect.y + lines_box.rect.height) {
                    found.push_back(vertex.pos);
                }
            }
        }
        return found;
    }

    // The caret's bars (the painter draws no text): vertices of the text's
    // colour grouped by x.
    std::vector<Bar> caret_bars(const char* id = "lines") {
        std::vector<ImVec2> points = vertices(ImGui::GetColorU32(ImGuiCol_Text), id);
        std::sort(points.begin(), points.end(), [](ImVec2 a, ImVec2 b) { return a.x < b.x; });
        std::vector<Bar> bars;
        std::size_t first = 0;
        for (std::size_t i = 0; i <= points.size(); ++i) {
            if (i < points.size() && points[i].x - points[first].x < 5.0f) {
                continue;
            }
            if (i > first) {
                float top = points[first].y;
                float bottom = top;
                for (std::size_t j = first; j < i; ++j) {
                    top = std::min(top, points[j].y);
                    bottom = std::max(bottom, points[j].y);
                }
                bars.push_back({(points[first].x + points[i - 1].x) / 2.0f, bottom - top});
            }
            first = i;
        }
        return bars;
    }

    // The selection's rectangles, left to right, as [left, right] pairs.
    std::vector<std::pair<float, float>> selected_rects() {
        // A box without the keyboard dims its selection.
        std::vector<ImVec2> points = vertices(ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
        const std::vector<ImVec2> dimmed =
            vertices(ImGui::GetColorU32(ImGuiCol_TextSelectedBg, 0.5f));
        points.insert(points.end(), dimmed.begin(), dimmed.end());
        std::vector<std::pair<float, float>> rects;
        for (std::size_t i = 0; i + 3 < points.size(); i += 4) {
            const float left = std::min({points[i].x, points[i + 1].x, points[i + 2].x});
            const float right = std::max({points[i].x, points[i + 1].x, points[i + 2].x});
            rects.emplace_back(left, right);
        }
        std::sort(rects.begin(), rects.end());
        return rects;
    }

    HeadlessUi ui;
    MirroringShaper shaper;
    CountingPainter painter;
    NoLabels labels;
    std::string lines;
    std::string line;
};

// Hebrew letters are two bytes each.
const std::string kShalom = "\u05E9\u05DC\u05D5\u05DD";  // four letters

TEST_F(ShapedTextBox, LatinCyrillicAndCjkLinesNeverReachTheShaper) {
    lines = "alpha beta gamma\n\u0436\u0438\u0437\u043D\u044C \u4E2D\u6587\n";
    line = "one two";
    ui.frames(3);
    press(ImVec2(box("lines").rect.x + 20.0f, box("lines").rect.y + 4.0f));
    ui.press_key(ImGuiKey_End, false, true);
    EXPECT_TRUE(shaper.calls.empty());
    EXPECT_EQ(painter.lines, 0);
    ASSERT_EQ(box("lines").lines.size(), 3u);
    EXPECT_EQ(box("lines").lines[0].text, "alpha beta gamma");
}

TEST_F(ShapedTextBox, OnlyTheLinesThatNeedItAreShapedInTheirParagraphsDirection) {
    // A mark, a right-to-left word, a right-to-left paragraph's digits
    // (after a line feed: a paragraph of its own, left to right), an
    // isolate holding Hebrew before a Latin word.
    lines = "plain\ne\u0301\n" + kShalom + " 123\n123\n\u2067" + kShalom + "\u2069 abc";
    ui.frame();
    std::vector<std::pair<std::string, bool>> seen;
    for (const MirroringShaper::Call& call : shaper.calls) {
        if (std::find(seen.begin(), seen.end(), std::pair(call.line, call.right_to_left)) ==
            seen.end()) {
            seen.emplace_back(call.line, call.right_to_left);
        }
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {"e\u0301", false},
        {kShalom + " 123", true},
        {"\u2067" + kShalom + "\u2069 abc", false},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(ShapedTextBox, WrappedLinesOfARightToLeftParagraphAreRightToLeftAndEndAtTheRightEdge) {
    // A paragraph that wraps: its later lines hold only digits, yet run
    // right to left and end at the box's right edge.
    lines = kShalom + " " + std::string(80, '7');
    ui.frames(2);
    const std::vector<WidgetLine>& drawn = box("lines").lines;
    ASSERT_GE(drawn.size(), 3u);
    for (const WidgetLine& shown : drawn) {
        EXPECT_NEAR(shown.rect.x + shown.rect.width, text_right(), 0.5f) << shown.text;
    }
    for (const MirroringShaper::Call& call : shaper.calls) {
        EXPECT_TRUE(call.right_to_left) << call.line;
    }
    // The first letter is drawn rightmost; each character's extent is its
    // cluster's.
    const WidgetLine& first = drawn[0];
    const WidgetGlyph& shin = *std::find_if(first.glyphs.begin(), first.glyphs.end(),
                                            [](const WidgetGlyph& g) { return g.offset == 0; });
    EXPECT_NEAR(shin.x + shin.width, first.rect.x + first.rect.width, 0.01f);
    EXPECT_FLOAT_EQ(shin.width, kWidth);
    EXPECT_EQ(first.glyphs.size(), first.text.size() - 4);  // each Hebrew letter is 2 bytes
}

TEST_F(ShapedTextBox, TheCaretIsDrawnWhereTheShapedLineHasItAndSplitsWhereWeakDiffers) {
    lines = kShalom;  // 40 pixels at the right edge
    caret_to(1);      // after the first letter: 10 pixels left of the edge
    ui.frame();
    std::vector<Bar> bars = caret_bars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].x, text_right() - 10.0f, 1.5f);
    caret_to(0);
    bars = caret_bars();
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].x, text_right(), 1.5f);
    // Apart: the weak caret shorter, 25 pixels left of the strong one.
    shaper.split_at = 4;  // bytes: after the second letter
    caret_to(2);
    bars = caret_bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[1].x, text_right() - 20.0f, 1.5f);
    EXPECT_NEAR(bars[1].x - bars[0].x, 25.0f, 1.5f);
    EXPECT_LT(bars[0].height, bars[1].height * 0.75f);
}

TEST_F(ShapedTextBox, ASelectionIsHighlightedWhereItsClustersAreDrawn) {
    lines = "\u05D0bcde";  // a right-to-left paragraph, mirrored: e d c b \u05D0
    ui.frame();
    const float left = box("lines").lines[0].rect.x;  // the window is at 0, 0
    select_in_text_box(box("lines").box_id, lines, 0, 1);
    ui.frame();
    std::vector<std::pair<float, float>> rects = selected_rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].first, left + 40.0f, 0.5f);
    EXPECT_NEAR(rects[0].second, left + 50.0f, 0.5f);
    select_in_text_box(box("lines").box_id, lines, 3, 1);  // c and b
    ui.frame();
    rects = selected_rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_NEAR(rects[0].first, left + 20.0f, 0.5f);
    EXPECT_NEAR(rects[0].second, left + 40.0f, 0.5f);
}

// "ab" then two Hebrew letters in a left-to-right paragraph, as drawn:
// a b \u05D1 \u05D0.
ShapedBoxLine mixed_line() {
    ShapedBoxLine line;
    line.clusters = {{0, 1, 0.0f, 10.0f, false},
                     {1, 2, 10.0f, 20.0f, false},
                     {4, 6, 20.0f, 30.0f, true},
                     {2, 4, 30.0f, 40.0f, true}};
    line.width = 40.0f;
    return line;
}

TEST(ShapedLineSpans, ASelectionAcrossADirectionChangeIsItsPiecesOnTheScreen) {
    struct Case {
        std::size_t from, to;
        std::vector<Span> spans;
    };
    for (const Case& c : {
             Case{1, 4, {{10.0f, 20.0f}, {30.0f, 40.0f}}},  // b and the first Hebrew letter
             Case{1, 6, {{10.0f, 40.0f}}},
             Case{4, 6, {{20.0f, 30.0f}}},
             Case{3, 5, {{20.0f, 40.0f}}},  // inside clusters: each cluster touched
             Case{2, 2, {}},
         }) {
        const std::vector<Span> spans = selected_spans(mixed_line(), c.from, c.to);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.from << ".." << c.to;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_FLOAT_EQ(spans[i].left, c.spans[i].left);
            EXPECT_FLOAT_EQ(spans[i].right, c.spans[i].right);
        }
    }
}

TEST(ShapedLineSpans, ACharacterOfAClusterGetsItsShareInTheClustersDirection) {
    // "fi" as one left-to-right cluster, then two Hebrew letters as one
    // right-to-left cluster: the first of them on the right.
    const std::string text = "fi\u05DC\u05D0";
    ShapedBoxLine line;
    line.clusters = {{0, 2, 0.0f, 20.0f, false}, {2, 6, 20.0f, 40.0f, true}};
    std::vector<WidgetGlyph> glyphs;
    character_extents(line, text, 100, 5.0f, glyphs);
    ASSERT_EQ(glyphs.size(), 4u);
    const std::size_t offsets[] = {100, 101, 104, 102};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glyphs[i].offset, offsets[i]);
        EXPECT_FLOAT_EQ(glyphs[i].x, 5.0f + 10.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(glyphs[i].width, 10.0f);
    }
}

TEST_F(ShapedTextBox, ClicksLandOnTheNearestClusterBoundaryOfTheShapedLine) {
    lines = kShalom + "\nabc";
    ui.frame();
    const float y = box("lines").lines[0].rect.y + 4.0f;
    struct Case {
        float from_right;  // pixels left of the text's right edge
        int caret;         // characters
    };
    for (const Case c : {Case{2.0f, 0}, Case{8.0f, 1}, Case{14.0f, 1}, Case{26.0f, 3},
                         Case{39.0f, 4}, Case{120.0f, 4}}) {
        press(ImVec2(text_right() - c.from_right, y));
        EXPECT_EQ(box("lines").caret, c.caret) << c.from_right;
    }
    // A middle click pastes where it points, by the same rule.
    ui.clipboard.primary = std::string("X");
    press(ImVec2(text_right() - 19.0f, y), 2);
    EXPECT_EQ(lines,
              "\u05E9\u05DC"
              "X"
              "\u05D5\u05DD\nabc");
}

TEST_F(ShapedTextBox, AClickPastTheEndOfAWrappedShapedLineStaysOnThatLine) {
    // Its end is on the left: a click there lands before its last
    // character, as the next line starts right after it.
    lines = kShalom + " " + std::string(80, '7');
    ui.frames(2);
    const WidgetLine first = box("lines").lines.at(0);
    const auto characters = static_cast<int>(first.glyphs.size());
    press(ImVec2(box("lines").rect.x + 3.0f, first.rect.y + 4.0f));
    EXPECT_EQ(box("lines").caret, characters - 1);
    // Beyond its start, on the right: the line's start.
    press(ImVec2(text_right() + 2.0f, first.rect.y + 4.0f));
    EXPECT_EQ(box("lines").caret, 0);
}

TEST_F(ShapedTextBox, AOneLineBoxShowsAShortRightToLeftLineAtItsRightEdgeUnscrolled) {
    line = kShalom;
    ui.frame();
    const WidgetRecord& one_line = box("line");
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(one_line.rect.x + 4.0f, one_line.rect.y + one_line.rect.height / 2.0f);
    io.MouseDown[0] = true;
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
    // Past the line's left end: its end, logically; Home then puts the
    // caret at its start, on the right, where the caret is in sight as it
    // is, with no scrolling.
    EXPECT_EQ(box("line").caret, 4);
    ui.press_key(ImGuiKey_Home);
    ui.frame();
    const std::vector<Bar> bars = caret_bars("line");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].x, text_right("line"), 1.0f);
}

TEST_F(ShapedTextBox, AOneLineBoxScrollsToTheCaretsVisualPlace) {
    // 80 letters, 800 pixels: wider than the box; a right-to-left line is
    // drawn from the left edge, so its first letter is at the far right.
    for (int i = 0; i < 80; ++i) {
        line += "\u05D0";
    }
    ui.frame();
    select_in_text_box(box("line").box_id, line, 0, 0);
    ui.frames(2);
    // The box scrolled right to the caret: the glyphs drawn start left of it.
    const WidgetRecord& one_line = box("line");
    EXPECT_GE(shaper.calls.size(), 1u);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(one_line.rect.x + one_line.rect.width - 12.0f,
                         one_line.rect.y + one_line.rect.height / 2.0f);
    io.MouseDown[0] = true;
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
    // The right end of the box shows the line's start: a click there lands
    // within the first letters, not near the end.
    EXPECT_LE(box("line").caret, 10);
}

TEST_F(ShapedTextBox, HugeLinesOfMarksOrOverridesAreShapedOnlyAsFarAsABoundedPiece) {
    std::string marks = "a";
    for (int i = 0; i < 10000; ++i) {
        marks += "\u0301";
    }
    std::string overrides;
    for (int i = 0; i < 350000; ++i) {
        overrides += "\u202E";  // 1 MB of RLO
    }
    lines = marks + "\n" + overrides + "\u05D0";
    const std::string before = lines;
    ui.frames(3);
    ASSERT_FALSE(shaper.calls.empty());
    for (const MirroringShaper::Call& call : shaper.calls) {
        EXPECT_LE(call.line.size(), std::size_t{4096});
    }
    EXPECT_EQ(lines, before);
}

TEST(ParagraphDirection, TheFirstStrongCharacterOutsideIsolatesDecides) {
    struct Case {
        const char* text;
        bool right_to_left;
    };
    for (const Case c : {
             Case{"", false}, Case{"123 ...", false}, Case{"abc \u05D0", false},
             Case{"\u05D0 abc", true},
             Case{"12 \u0645\u0631\u062D\u0628\u0627", true},  // Arabic letters
             Case{"\u2067abc\u2069 \u05D0", true},             // RLI abc PDI: skipped
             Case{"\u2068\u05D0\u2069 abc", false},            // FSI ... PDI
             Case{"\u2067abc", false},                         // unclosed: all skipped
             Case{"\u2069\u05D0", true},                       // a PDI closing nothing
             Case{"\u202Eabc", false},                         // RLO is not strong
             Case{"\u00E9\u05D0", false},                      // é is
         }) {
        EXPECT_EQ(starts_right_to_left(c.text), c.right_to_left) << c.text;
    }
    // Past the scan's bound, nothing more is looked at.
    EXPECT_FALSE(starts_right_to_left(std::string(kMaxDirectionScan, ' ') + "\u05D0"));
}

}  // namespace
}  // namespace hashgen
