// The keys of a text box without a window: a model, a layout at a font of
// fixed advances, and the keys of a GTK text view.

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "fixed_font.hpp"
#include "support/fake_services.hpp"
#include "widgets/text_box/text_box_keys.hpp"
#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"

namespace hashgen {
namespace {

constexpr float kWidth = 50.0f;

// A box of `text`, its layout following each edit as the widget's does.
class Box {
  public:
    explicit Box(std::string text, bool multiline = true)
        : field(std::move(text)), model(field), metrics_(font_.metrics()), multiline_(multiline) {
        layout_.reset(field, kWidth, multiline);
        follow();
    }

    KeyResult press(BoxKey key, bool ctrl = false, bool shift = false) {
        const KeyTarget target{model, layout_, metrics_, &clipboard, multiline_, 2, &goal_x_};
        const KeyResult result = press_key(target, {key, ctrl, shift});
        follow();
        return result;
    }

    std::string field;
    TextModel model;
    test_support::FakeClipboard clipboard;

  private:
    void follow() {
        layout_.follow(metrics_, field, model.version(), model.changes());
        while (layout_.work(metrics_, field, 1 << 20)) {
        }
    }

    FixedFont font_;
    TextMetrics metrics_;
    bool multiline_;
    TextLayout layout_;
    std::optional<float> goal_x_;
};

struct Step {
    BoxKey key;
    bool ctrl;
    bool shift;
    std::size_t caret;   // after the key
    std::size_t anchor;  // after the key
};

void check_steps(const char* name, Box& box, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        box.press(step.key, step.ctrl, step.shift);
        EXPECT_EQ(box.model.caret(), step.caret) << name << ", step " << i;
        EXPECT_EQ(box.model.selection().anchor, step.anchor) << name << ", step " << i;
    }
}

// e + U+0301 (3 bytes), a family of three joined by U+200D (18 bytes) and
// a flag (8 bytes) are one step each.
TEST(TextBoxKeys, ArrowsStepOverWholeClustersAndShiftSelects) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    Box box("e\u0301" + family + "\U0001F1EB\U0001F1F7x");
    check_steps("clusters", box,
                {
                    {BoxKey::Right, false, false, 3, 3},
                    {BoxKey::Right, false, false, 21, 21},
                    {BoxKey::Right, false, false, 29, 29},
                    {BoxKey::Right, false, true, 30, 29},
                    {BoxKey::Left, false, true, 29, 29},
                    {BoxKey::Left, false, true, 21, 29},
                    {BoxKey::Left, false, false, 21, 21},  // collapses to its start
                    {BoxKey::Home, true, true, 0, 21},
                    {BoxKey::End, true, false, 30, 30},
                });
}

// "aaaa bbbb cccc dddd" wraps as "aaaa bbbb " and "cccc dddd".
TEST(TextBoxKeys, HomeEndAndUpDownWorkOnVisualLines) {
    Box box("aaaa bbbb cccc dddd");
    check_steps("visual lines", box,
                {
                    {BoxKey::Right, false, false, 1, 1},
                    {BoxKey::Right, false, false, 2, 2},
                    {BoxKey::Down, false, false, 12, 12},  // the same column
                    {BoxKey::Home, false, false, 10, 10},
                    {BoxKey::End, false, false, 19, 19},
                    {BoxKey::Up, false, false, 9, 9},  // before the blank the line ends in
                    {BoxKey::Home, false, true, 0, 9},
                    {BoxKey::End, false, false, 9, 9},
                    {BoxKey::Up, false, false, 0, 0},  // above the first line: its start
                    {BoxKey::PageDown, false, false, 19, 19},
                    {BoxKey::PageUp, false, false, 0, 0},
                });
}

TEST(TextBoxKeys, WordsAreStepsAndDeletionsOfTheirOwn) {
    Box box("one two, three");
    check_steps("words", box,
                {
                    {BoxKey::Right, true, false, 3, 3},
                    {BoxKey::Right, true, false, 7, 7},
                    {BoxKey::Right, true, true, 14, 7},
                    {BoxKey::Left, true, false, 9, 9},
                    {BoxKey::Left, true, false, 4, 4},
                });
    EXPECT_EQ(box.press(BoxKey::Backspace, true), KeyResult::Edited);
    EXPECT_EQ(box.field, "two, three");
    EXPECT_EQ(box.press(BoxKey::Delete, true), KeyResult::Edited);
    EXPECT_EQ(box.field, ", three");
    box.press(BoxKey::Z, true);
    EXPECT_EQ(box.field, "two, three");
    box.press(BoxKey::Z, true, true);  // Ctrl+Shift+Z redoes
    EXPECT_EQ(box.field, ", three");
    box.press(BoxKey::Z, true);
    box.press(BoxKey::Z, true);
    EXPECT_EQ(box.field, "one two, three");
    box.press(BoxKey::Y, true);  // and so does Ctrl+Y
    EXPECT_EQ(box.field, "two, three");
}

// The clipboard keys move the bytes as they are, CR and TAB included; what
// arrives is made showable; a cut the clipboard refuses removes nothing.
TEST(TextBoxKeys, ClipboardKeysMoveTheBytesAsTheyAre) {
    Box box("a\r\n\tb");
    box.press(BoxKey::A, true);
    box.press(BoxKey::C, true);
    EXPECT_EQ(box.clipboard.contents, "a\r\n\tb");
    box.clipboard.refuse_puts = true;
    box.press(BoxKey::X, true);
    EXPECT_EQ(box.field, "a\r\n\tb");
    box.clipboard.refuse_puts = false;
    box.press(BoxKey::Delete, false, true);  // Shift+Delete cuts
    EXPECT_EQ(box.field, "");
    box.clipboard.contents = std::string("x\ty\0z\xC3", 6);
    box.press(BoxKey::V, true);
    EXPECT_EQ(box.field, "x\ty\uFFFDz\uFFFD");
    box.press(BoxKey::Insert, false, true);  // Shift+Insert pastes
    EXPECT_EQ(box.field, "x\ty\uFFFDz\uFFFDx\ty\uFFFDz\uFFFD");
    box.clipboard.contents.reset();  // no text: nothing happens
    EXPECT_EQ(box.press(BoxKey::V, true), KeyResult::Moved);
    // Letters without Ctrl are typed, not shortcuts.
    EXPECT_EQ(box.press(BoxKey::A), KeyResult::Ignored);
}

TEST(TextBoxKeys, EnterIsALineFeedInAMultiLineBoxAndLeavesAOneLineBox) {
    Box lines("ab");
    lines.press(BoxKey::Right);
    EXPECT_EQ(lines.press(BoxKey::Enter), KeyResult::Edited);
    EXPECT_EQ(lines.field, "a\nb");
    Box line("ab", false);
    EXPECT_EQ(line.press(BoxKey::Enter), KeyResult::Leave);
    EXPECT_EQ(line.press(BoxKey::Down), KeyResult::Ignored);
    EXPECT_EQ(line.field, "ab");
}

TEST(TextBoxKeys, TypedCharactersAreFilteredAsTheBoxesTakeThem) {
    // A lone surrogate, as a platform may hand one over.
    std::u32string typed = U"a\n\tb\x7F\x01";
    typed += char32_t{0xD800};
    typed += U"\U0001F600";
    EXPECT_EQ(typed_text(typed, true, false), "a\nb\uFFFD\U0001F600");
    EXPECT_EQ(typed_text(typed, false, false), "ab\uFFFD\U0001F600");
}

}  // namespace
}  // namespace hashgen
