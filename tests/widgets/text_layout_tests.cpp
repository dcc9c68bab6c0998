#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fixed_font.hpp"
#include "widgets/text_box/text_breaks.hpp"
#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"
#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {
namespace {

std::vector<std::size_t> starts_of(const TextLayout& layout) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < layout.line_count(); ++line) {
        starts.push_back(layout.line_start(line));
    }
    return starts;
}

std::vector<std::size_t> fresh(const TextMetrics& metrics, const std::string& text, float width) {
    return wrap_line_starts(metrics, text, width, std::numeric_limits<std::size_t>::max());
}

struct Edit {
    std::size_t from;
    std::size_t to;
    std::string with;
};

// Each case: a text, then edits (a selection replaced), laid out in small
// pieces with frequent snapshots; after each edit, the finished layout is a
// fresh wrap.
TEST(TextLayout, FollowsEditsToTheLinesOfAFreshWrap) {
    struct Case {
        std::string name;
        std::string text;
        float width;
        std::vector<Edit> edits;
    };
    const std::string words = "one two three four five six seven eight nine ten\neleven twelve";
    const std::string thai = "ประเทศไทยมีประชากรมาก";
    const Case cases[] = {
        {"long word shortened",
         std::string(41, 'x'),
         15.0f,
         {{20, 20, "y"}, {20, 21, ""}, {1, 32, ""}}},
        {"word pulled up", words, 50.0f, {{4, 7, ""}, {0, 0, "a "}, {10, 10, "\n"}}},
        {"blank run", "a" + std::string(40, ' ') + "b", 30.0f, {{20, 20, "c"}, {20, 21, ""}}},
        {"join paragraphs", words, 40.0f, {{49, 50, ""}, {0, 0, "\n\n"}}},
        {"zero-width marks",
         "a" + std::string(30, ' ') + "e\u0301\u0301 f",
         20.0f,
         {{33, 33, "\u0301"}, {0, 31, ""}}},
        {"all replaced", words, 35.0f, {{0, words.size(), "short"}, {5, 5, " text"}}},
        // A forced break goes back to the start of its cluster, in Thai to
        // the last word boundary, which may lie behind a snapshot and
        // depends on a few characters after the break.
        {"clusters",
         "ab👨‍👩‍👧🇩🇪🇫🇷 e\u0308\u0308x",
         20.0f,
         {{20, 20, "🇯"}, {20, 24, ""}, {6, 9, ""}, {0, 0, "\u0308"}, {38, 38, "\u0308"}}},
        {"thai words",
         thai + thai,
         50.0f,
         {{27, 27, "ไทย"}, {27, 36, ""}, {126, 126, "และ"}, {0, 9, ""}, {30, 30, "มา"}}},
        // Edits just after a break that move it back to another word.
        {"thai word after a break", "ที่ประที่ที่การประการเทศธรรมไทยเทศหลาย", 55.0f, {{75, 75, "การ"}}},
        {"thai word cut after a break",
         "ภาษาหลายวัฒนธรรมเป็นการเทศราชหลากมากมีหลาย",
         30.0f,
         {{99, 105, ""}}},
    };
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    for (const Case& c : cases) {
        // Small blocks of lines and snapshots, for edits across them.
        for (const std::size_t snapshot : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            for (const std::size_t block : {std::size_t{2}, Offsets::kBlockItems}) {
                for (const std::size_t piece :
                     {std::size_t{1}, std::size_t{4}, std::size_t{1000}}) {
                    for (const bool finish_first : {true, false}) {
                        std::string field = c.text;
                        TextModel model(field);
                        TextLayout layout(snapshot, block);
                        layout.reset(field, c.width, true);
                        layout.follow(metrics, field, model.version(), model.changes(), piece);
                        while (finish_first && layout.work(metrics, field, piece)) {
                        }
                        for (const Edit& edit : c.edits) {
                            model.set_selection(edit.from, edit.to);
                            model.insert(edit.with);
                            layout.follow(metrics, field, model.version(), model.changes(), piece);
                            while (layout.work(metrics, field, piece)) {
                            }
                            EXPECT_EQ(starts_of(layout), fresh(metrics, field, c.width))
                                << c.name << ", snapshots " << snapshot << ", pieces " << piece
                                << ", text [" << field << "]" << finish_first << ", block "
                                << block;
                        }
                    }
                }
            }
        }
    }
}

void finish(TextLayout& layout, const TextMetrics& metrics, const std::string& text) {
    while (layout.work(metrics, text, std::size_t{1} << 30)) {
    }
}

// Typing in the middle of a long text re-wraps only near the edit: the
// layout is exact again within the bytes an edit may take at once. Where
// every later break moves (one long word), the old lines stand in until the
// layout is finished a piece at a time, and then match a fresh wrap.
TEST(TextLayout, AnEditReWrapsOnlyNearIt) {
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    std::string lines;
    while (lines.size() < (std::size_t{4} << 20)) {
        lines += "some words of a paragraph that wraps\n";
    }
    std::string word(std::size_t{4} << 20, 'x');
    for (std::string* text : {&lines, &word}) {
        TextModel model(*text);
        TextLayout layout;
        layout.reset(*text, 100.0f, true);
        layout.follow(metrics, *text, model.version(), model.changes());
        finish(layout, metrics, *text);
        model.set_caret(text->size() / 2, false);
        model.type("y");
        layout.follow(metrics, *text, model.version(), model.changes());
        EXPECT_EQ(layout.exact(), text == &lines);
        const std::size_t line = layout.line_of(model.caret());
        const std::vector<std::size_t> fresh_starts = fresh(metrics, *text, 100.0f);
        for (std::size_t near = line - 3; near < line + 3; ++near) {
            EXPECT_EQ(layout.line_start(near), fresh_starts[near]);
        }
        if (layout.exact()) {
            EXPECT_EQ(layout.line_count(), fresh_starts.size());
        }
        finish(layout, metrics, *text);
        EXPECT_EQ(starts_of(layout), fresh_starts);
    }
}

// Blanks hang past a line's end, so a run of them is one line however
// long; an edit in it changes that line's start and width but no break
// after it. Typing and deleting in the middle of 4 MB of blanks (and
// before them, on their line) leaves the layout exact at once.
TEST(TextLayout, EditsInALongBlankRunReWrapOnlyNearThem) {
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    std::string text = "a" + std::string(std::size_t{4} << 20, ' ') + "b\nc";
    TextModel model(text);
    TextLayout layout;
    layout.reset(text, 100.0f, true);
    layout.follow(metrics, text, model.version(), model.changes());
    finish(layout, metrics, text);
    const std::size_t middle = text.size() / 2;
    const std::function<void()> edits[] = {
        [&] { model.set_caret(middle, false); },
        [&] { model.type("y"); },
        [&] { model.type("z"); },
        [&] { model.insert("  "); },
        [&] { model.backspace(); },
        [&] {
            model.set_caret(0, false);
            model.type("x");
        },
        [&] {
            model.set_selection(middle - 10, middle + 10);
            model.erase_selection();
        },
        [&] {
            model.set_caret(middle - 100, false);
            model.backspace();
        },
    };
    for (std::size_t step = 0; step < std::size(edits); ++step) {
        edits[step]();
        layout.follow(metrics, text, model.version(), model.changes());
        EXPECT_TRUE(layout.exact()) << "step " << step;
        EXPECT_EQ(starts_of(layout), fresh(metrics, text, 100.0f)) << "step " << step;
        // Carets in the run are measured from a snapshot near them.
        const std::size_t at = model.caret() + 1000;
        TextMetrics::Units x = 0;
        for (std::size_t i = layout.line_start(layout.line_of(at)); i < at; ++i) {
            TextMetrics::Units advance = 0;
            metrics.next(text.data() + i, text.data() + text.size(), advance);
            x += advance;
        }
        EXPECT_EQ(layout.x_of(metrics, text, at), x) << "step " << step;
    }
}

TEST(TextLayout, HitsAndCaretsFallOnClusterBoundaries) {
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    TextBreaks breaks;
    // 5 pixels a character, U+0301 none; 30 pixels wide: "ab e\u0301f " and
    // "gh\r\n" then "ij".
    const std::string text = "ab e\u0301f gh\r\nij";
    TextLayout layout;
    layout.reset(text, 30.0f, true);
    finish(layout, metrics, text);
    ASSERT_EQ(starts_of(layout), (std::vector<std::size_t>{0, 8, 12}));
    struct Case {
        std::size_t line;
        float x;
        std::size_t offset;
    };
    const Case cases[] = {
        {0, -4.0f, 0},  {0, 2.0f, 0},   {0, 3.0f, 1},
        {0, 16.0f, 3},  {0, 18.0f, 6},   // the right half of e + U+0301: after the cluster
        {0, 99.0f, 7},                   // past the end of a wrapped line: before its last cluster
        {1, 99.0f, 10}, {1, 12.0f, 10},  // before CR LF
        {2, 7.0f, 13},  {2, 99.0f, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.hit(metrics, text, breaks, c.line, c.x), c.offset)
            << "line " << c.line << " x " << c.x;
    }
    EXPECT_EQ(layout.caret(metrics, text, 6).line, 0u);
    EXPECT_FLOAT_EQ(layout.caret(metrics, text, 6).x, 20.0f);
    EXPECT_EQ(layout.caret(metrics, text, 8).line, 1u);
    EXPECT_FLOAT_EQ(layout.caret(metrics, text, 8).x, 0.0f);
    EXPECT_FLOAT_EQ(layout.caret(metrics, text, 14).x, 10.0f);
}

// A one-line box's line of any length: where its part in sight starts
// and where the caret is, found from the nearest snapshot.
TEST(TextLayout, SeeksAlongALongUnwrappedLine) {
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    const std::string text(std::size_t{1} << 20, 'x');
    TextLayout layout;
    layout.reset(text, 30.0f, false);
    finish(layout, metrics, text);
    EXPECT_EQ(layout.line_count(), 1u);
    const TextLayout::Place place = layout.seek(metrics, text, 0, 5.0f * 700000.0f + 2.0f);
    EXPECT_EQ(place.offset, 700000u);
    EXPECT_EQ(TextMetrics::pixels(place.x), 5.0f * 700000.0f);
    EXPECT_FLOAT_EQ(layout.caret(metrics, text, 900001).x, 5.0f * 900001.0f);
}

}  // namespace
}  // namespace hashgen
