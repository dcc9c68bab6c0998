// What a screen reader hears when a text box's text changes: the program's
// own boxes drawn in headless frames, their record fed to the tree, and the
// text-insert / text-remove signals the bridge turns into events. The texts
// are over 1 MiB, where the tree keeps only their size and ends, and mix
// characters of one to four bytes, so an offset counted in bytes, or from a
// wrong place, shows.

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accessibility/accessible_tree.hpp"
#include "accessibility/atk_objects.hpp"
#include "atk_signals.hpp"
#include "support/headless_ui.hpp"
#include "widgets/text_box/text_box.hpp"

namespace hashgen::accessibility {
namespace {

using test_support::HeadlessUi;

// Characters as screen readers count them (code points), a byte at a time.
long characters(std::string_view text) {
    return static_cast<long>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// 1.5 MiB of words in Latin, accented, CJK and emoji characters.
std::string long_text() {
    std::string text;
    while (text.size() < (std::size_t{3} << 19)) {
        text += "ab\u00E9 \u4E16\u754C\U0001F600 line\n";
    }
    return text;
}

class TextChangesTest : public ::testing::Test {
  protected:
    // One frame drawn and handed to the tree, as the program's loop does.
    void frame() {
        ui.frame();
        tree.update(ui.widgets(), {0, 0, 550, 600, true});
    }

    // The box's object in the tree, watched from now on.
    void watch(const std::string& key) {
        frame();
        AtkObject* object = find(tree.application(), key);
        ASSERT_NE(object, nullptr) << key;
        signals.watch(object);
    }

    static AtkObject* find(AtkObject* parent, const std::string& key) {
        for (gint index = 0; index < atk_object_get_n_accessible_children(parent); ++index) {
            AtkObject* child = atk_object_ref_accessible_child(parent, index);
            g_object_unref(child);  // the tree keeps it
            if (node_data(child).facts.key == key) {
                return child;
            }
            if (AtkObject* deeper = find(child, key)) {
                return deeper;
            }
        }
        return nullptr;
    }

    // The text signals since the last call.
    std::vector<std::string> heard() {
        std::vector<std::string> text;
        for (const std::string& signal : signals.seen) {
            if (signal.rfind("insert:", 0) == 0 || signal.rfind("remove:", 0) == 0) {
                text.push_back(signal);
            }
        }
        signals.seen.clear();
        return text;
    }

    // Selects characters [from, to) of the box, as a screen reader would.
    void select(const std::string& id, std::string& field, long from, long to) {
        select_in_text_box(ui.must_find_text_box(id).box_id, field, from, to);
        frame();
    }

    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
    }

    void press(ImGuiKey key, bool ctrl = false) {
        ui.press_key(key, ctrl);
        frame();
        frame();  // the key's release
    }

    void click_into(const std::string& id) {
        frame();
        ui.click_at(ui.must_find_text_box(id).rect);
        frame();
    }

    HeadlessUi ui;
    AccessibleTree tree{"Hash Generator", "Hash Generator"};
    Signals signals;
};

// A character replaced in the middle of a long text keeps its size and its
// ends: it is heard all the same, where it happened.
TEST_F(TextChangesTest, AnEditInTheMiddleThatKeepsTheSizeIsHeardWhereItIs) {
    ui.state.input_text = long_text();
    click_into("input");
    watch("input");
    const std::string& text = ui.state.input_text;
    const std::size_t middle_byte = text.find('a', text.size() / 2);
    const long middle = characters(std::string_view(text).substr(0, middle_byte));
    select("input", ui.state.input_text, middle, middle + 1);
    type("x");
    EXPECT_EQ(ui.state.input_text.size(), long_text().size());
    EXPECT_EQ(heard(), std::vector<std::string>({"remove:" + std::to_string(middle) + ":1",
                                                 "insert:" + std::to_string(middle) + ":1:x"}));
}

// Typing at the end of a long text, a character a frame and two in one
// frame: each is heard at its own offset, not as the whole text again.
TEST_F(TextChangesTest, TypingAtTheEndOfALongTextIsHeardCharacterByCharacter) {
    ui.state.input_text = long_text();
    const long total = characters(ui.state.input_text);
    click_into("input");
    press(ImGuiKey_End, true);
    watch("input");
    type("\u00E9");
    type("\U0001F600");
    ImGui::GetIO().AddInputCharactersUTF8("a");
    ui.frame();  // a frame not handed to the tree: the next one tells both
    type("b");
    press(ImGuiKey_Backspace);
    EXPECT_EQ(heard(), std::vector<std::string>({
                           "insert:" + std::to_string(total) + ":1:\u00E9",
                           "insert:" + std::to_string(total + 1) + ":1:\U0001F600",
                           "insert:" + std::to_string(total + 2) + ":1:a",
                           "insert:" + std::to_string(total + 3) + ":1:b",
                           "remove:" + std::to_string(total + 3) + ":1",
                       }));
}

// A paste, its undo, select all + Delete and its undo, in a long text.
TEST_F(TextChangesTest, PasteUndoAndDeletingAllAreHeardAsTheyWere) {
    ui.state.input_text = long_text();
    const long total = characters(ui.state.input_text);
    click_into("input");
    watch("input");
    const long at = total / 2;
    select("input", ui.state.input_text, at, at);
    // Invalid UTF-8 arrives as U+FFFD, one character for each bad byte here.
    ui.clipboard.contents = "\xFF\xFE\u00FC\u4E16!";
    const std::string pasted = "\uFFFD\uFFFD\u00FC\u4E16!";
    press(ImGuiKey_V, true);
    EXPECT_EQ(heard(), std::vector<std::string>({"insert:" + std::to_string(at) + ":5:" + pasted}));
    press(ImGuiKey_Z, true);
    EXPECT_EQ(heard(), std::vector<std::string>({"remove:" + std::to_string(at) + ":5"}));
    press(ImGuiKey_A, true);
    press(ImGuiKey_Delete);
    EXPECT_EQ(ui.state.input_text, "");
    EXPECT_EQ(heard(), std::vector<std::string>({"remove:0:" + std::to_string(total)}));
    press(ImGuiKey_Z, true);
    // Too long to send with the event: the text is left out.
    EXPECT_EQ(heard(), std::vector<std::string>({"insert:0:" + std::to_string(total) + ":"}));
    type("z");
    EXPECT_EQ(heard(),
              std::vector<std::string>({"remove:0:" + std::to_string(total), "insert:0:1:z"}));
}

// A digest written into Output from outside the box replaces what was there
// whole, counted right after the box's own edits changed it.
TEST_F(TextChangesTest, GenerateReplacingALongOutputIsHeardAsAllOfItReplaced) {
    ui.state.input_text = "abc";
    ui.state.output_text = long_text();
    click_into("output");
    press(ImGuiKey_End, true);
    watch("output");
    type("\u4E16");
    const long total = characters(ui.state.output_text);
    EXPECT_EQ(heard(),
              std::vector<std::string>({"insert:" + std::to_string(total - 1) + ":1:\u4E16"}));
    ASSERT_TRUE(ui.click("SHA-256", WidgetKind::Button));
    tree.update(ui.widgets(), {0, 0, 550, 600, true});
    frame();
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    ASSERT_EQ(ui.state.output_text, digest);
    EXPECT_EQ(heard(), std::vector<std::string>(
                           {"remove:0:" + std::to_string(total), "insert:0:64:" + digest}));
}

// A long text rewritten from outside the box at the same size and ends:
// the moved version says it changed, so it is heard as replaced whole
// rather than not at all; typing right after it is heard where it is again.
TEST_F(TextChangesTest, ALongTextRewrittenFromOutsideAtTheSameSizeIsHeard) {
    ui.state.input_text = long_text();
    click_into("input");
    press(ImGuiKey_End, true);
    watch("input");
    const long total = characters(ui.state.input_text);
    std::string rewritten = ui.state.input_text;
    rewritten[rewritten.find('a', rewritten.size() / 2)] = '#';
    ui.state.input_text = std::move(rewritten);  // a new buffer: the box sees the write
    frame();
    EXPECT_EQ(heard(), std::vector<std::string>({"remove:0:" + std::to_string(total),
                                                 "insert:0:" + std::to_string(total) + ":"}));
    frame();
    EXPECT_EQ(heard(), std::vector<std::string>());
    type("y");
    EXPECT_EQ(heard(), std::vector<std::string>({"insert:" + std::to_string(total) + ":1:y"}));
}

}  // namespace
}  // namespace hashgen::accessibility
