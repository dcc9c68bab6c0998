#include <gtest/gtest.h>
#include <imgui.h>

#include <limits>
#include <string>
#include <vector>

#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"
#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {
namespace {

// A font whose characters are all 5 pixels wide but U+0301 (no width).
class FixedFont {
  public:
    FixedFont() {
        font_.ContainerAtlas = &atlas_;
        font_.FontSize = 16.0f;
        font_.IndexAdvanceX.resize(0x3100);
        for (int c = 0; c < font_.IndexAdvanceX.Size; ++c) {
            font_.IndexAdvanceX[c] = c == 0x301 ? 0.0f : 5.0f;
        }
        font_.FallbackAdvanceX = 5.0f;
    }
    TextMetrics metrics() const { return TextMetrics(font_, font_.FontSize); }

  private:
    ImFontAtlas atlas_;
    ImFont font_;
};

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
    };
    FixedFont font;
    const TextMetrics metrics = font.metrics();
    for (const Case& c : cases) {
        for (const std::size_t snapshot : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{1000}}) {
                for (const bool finish_first : {true, false}) {
                    std::string field = c.text;
                    TextModel model(field);
                    TextLayout layout(snapshot);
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
                            << ", text [" << field << "]" << finish_first;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace hashgen
