// Lines of any length: an edit that makes a line of megabytes is made and
// the box keeps the keyboard, such a line is edited at any point, and a
// line costs no more to draw than what the box shows of it, whatever
// characters it is made of.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hashing/digest/hash_algorithm.hpp"
#include "support/headless_ui.hpp"
#include "support/never_ending_runs.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;
using test_support::kRunsThatNeverEndALine;
using test_support::NeverEndingRun;
using test_support::repeated;

// The longest line the toolkit's editor was once given.
constexpr std::size_t kLimit = std::size_t{1} << 20;

// The most vertices any draw list has room for. The toolkit reserves room
// for every byte of text it is asked to draw, and keeps the room from frame
// to frame, so this is the most a frame of this context ever asked for.
int reserved_vertices() {
    const ImDrawData* data = ImGui::GetDrawData();
    int most = 0;
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
        most = std::max(most, data->CmdLists[i]->VtxBuffer.Capacity);
    }
    return most;
}

// Whether a field holds the text; a failure shows its size and start, not
// megabytes.
testing::AssertionResult holds(const std::string& field, std::string_view text) {
    if (field == text) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << field.size() << " bytes, starting \"" << field.substr(0, 40) << "\"";
}

// Clicks into a text box and puts the cursor at the start of its text.
void focus_start(HeadlessUi& ui, std::string_view id) {
    ui.frame();
    ui.click_at(ui.must_find_text_box(id).rect);
    ui.press_key(ImGuiKey_Home, true);
}

TEST(LongLineDrawing, RunsThatNeverEndALineCostNoMoreThanWhatIsInSight) {
    // "x" and 2 MiB of one of them: a single visual line of 2 MiB.
    for (const NeverEndingRun& run : kRunsThatNeverEndALine) {
        const std::string text = "x" + repeated(run.piece, 2 << 20);
        for (const bool clicked : {false, true}) {
            HeadlessUi ui;
            ui.state.input_text = text;
            ui.frames(3);
            if (clicked) {  // focused, with the caret in it
                ui.click_at(ui.must_find_text_box("input").rect);
                ui.frame();
                EXPECT_TRUE(ui.must_find_text_box("input").focused) << run.name;
            }
            EXPECT_LT(reserved_vertices(), 100000) << run.name;
            const WidgetRecord& box = ui.must_find_text_box("input");
            ASSERT_FALSE(box.lines.empty()) << run.name;
            EXPECT_TRUE(box.lines[0].text.starts_with("x")) << run.name;
            std::size_t drawn = 0;
            for (const WidgetLine& line : box.lines) {
                drawn += line.text.size();
            }
            EXPECT_LE(drawn, 4096u) << run.name << ": bytes drawn";
            EXPECT_TRUE(ui.state.input_text == text) << run.name;
        }
    }
}

struct JoinCase {
    const char* name;
    std::string field;
    std::vector<ImGuiKey> keys;  // after Ctrl+End
    std::string typed;           // then typed, if anything
    std::string made;            // the text the edit makes
};

// Joining lines, or typing at the end of a full one, makes a line longer
// than the toolkit's editor could hold: the field takes exactly the text
// made, the box keeps the keyboard and goes on editing it.
TEST(LongLineEditing, AnEditThatMakesALongLineIsMadeAndTheBoxGoesOn) {
    const std::string a(1100 * 1024, 'a');
    const std::string full(kLimit, 'f');
    const std::vector<JoinCase> cases = {
        {"Delete at a line's end",
         a + "\nc",
         {ImGuiKey_LeftArrow, ImGuiKey_LeftArrow, ImGuiKey_Delete},
         "",
         a + "c"},
        {"Backspace at a line's start",
         a + "\nc",
         {ImGuiKey_LeftArrow, ImGuiKey_Backspace},
         "",
         a + "c"},
        {"typed at the end of a full line",
         full + "\nc",
         {ImGuiKey_LeftArrow, ImGuiKey_LeftArrow},
         "z",
         full + "z\nc"},
    };
    for (const JoinCase& test : cases) {
        HeadlessUi ui;
        ui.state.input_text = test.field;
        focus_start(ui, "input");
        ASSERT_NE(ImGui::GetActiveID(), 0u) << test.name;
        ui.press_key(ImGuiKey_End, true);
        for (std::size_t i = 0; i < test.keys.size(); ++i) {
            ui.press_key(test.keys[i]);
        }
        if (!test.typed.empty()) {
            ImGui::GetIO().AddInputCharactersUTF8(test.typed.c_str());
            ui.frame();
        }
        EXPECT_TRUE(ui.state.input_text == test.made) << test.name;
        EXPECT_NE(ImGui::GetActiveID(), 0u) << test.name << ": the box let go";
        ui.frame();
        EXPECT_FALSE(ui.must_find_text_box("input").lines.empty()) << test.name;
        ImGui::GetIO().AddInputCharactersUTF8("!");
        ui.frame();
        ui.press_key(ImGuiKey_Backspace);
        EXPECT_TRUE(ui.state.input_text == test.made) << test.name;
        ui.press_key(ImGuiKey_Z, true);  // undone as it was made
        EXPECT_TRUE(ui.state.input_text.size() != test.made.size()) << test.name;
    }
}

// A line of megabytes is edited before its tail, in a one-line box too:
// typing and Backspace act at the caret, with 1.5 MB after it.
TEST(LongLineEditing, ALineOfMegabytesIsEditedBeforeItsTail) {
    const std::string tail(1536 * 1024, 'a');
    const std::string line = "abc \u00E9" + tail;
    for (const char* id : {"input", "expected"}) {
        HeadlessUi ui;
        std::string& field =
            std::string_view(id) == "input" ? ui.state.input_text : ui.state.expected_hash;
        field = line;
        focus_start(ui, id);
        ui.press_key(ImGuiKey_RightArrow);
        ui.press_key(ImGuiKey_RightArrow);
        ImGui::GetIO().AddInputCharactersUTF8("\u00FC");
        ui.frame();
        EXPECT_TRUE(holds(field, "ab\u00FCc \u00E9" + tail)) << id;
        ui.press_key(ImGuiKey_Backspace);
        EXPECT_TRUE(holds(field, line)) << id;
        ui.press_key(ImGuiKey_End, true);
        ImGui::GetIO().AddInputCharactersUTF8("!");
        ui.frame();
        EXPECT_TRUE(holds(field, line + "!")) << id;
        EXPECT_NE(ImGui::GetActiveID(), 0u) << id;
    }
}

TEST(LongLineEditing, AOneLineBoxTypesPastTheOldLimitAndUndoes) {
    HeadlessUi ui;
    const std::string full(kLimit, 'f');
    ui.state.expected_hash = full;
    focus_start(ui, "expected");
    ui.press_key(ImGuiKey_End);
    ImGui::GetIO().AddInputCharactersUTF8("z");
    ui.frame();
    EXPECT_TRUE(ui.state.expected_hash == full + "z");
    ui.frame();
    EXPECT_NE(ImGui::GetActiveID(), 0u);
    ui.press_key(ImGuiKey_Delete);  // at the end: nothing
    EXPECT_TRUE(ui.state.expected_hash == full + "z");
    ui.press_key(ImGuiKey_Z, true);
    EXPECT_TRUE(ui.state.expected_hash == full);
    ui.press_key(ImGuiKey_A, true);
    ImGui::GetIO().AddInputCharactersUTF8("ok");
    ui.frame();
    EXPECT_TRUE(holds(ui.state.expected_hash, "ok"));
}

// The "Expected:" box after a paste of a line over a megabyte: focused,
// the caret after the pasted text.
class LongLineBox : public testing::Test {
  protected:
    void SetUp() override {
        ui.clipboard.contents = long_text;
        focus_start(ui, "expected");
        ui.press_key(ImGuiKey_V, true);
        ASSERT_TRUE(ui.state.expected_hash == long_text);
        ASSERT_NE(ImGui::GetActiveID(), 0u);
    }

    const std::string long_text = std::string(1536 * 1024, 'x');
    HeadlessUi ui;
};

TEST_F(LongLineBox, CtrlAThenDeleteOrBackspaceEmptiesIt) {
    for (const ImGuiKey key : {ImGuiKey_Delete, ImGuiKey_Backspace}) {
        ui.press_key(ImGuiKey_A, true);
        ui.press_key(key);
        EXPECT_TRUE(holds(ui.state.expected_hash, "")) << key;
        // The editor has it now.
        ImGui::GetIO().AddInputCharactersUTF8("typed");
        ui.frame();
        EXPECT_TRUE(holds(ui.state.expected_hash, "typed")) << key;
        ui.clipboard.contents = long_text;
        ui.press_key(ImGuiKey_V, true);
        ASSERT_TRUE(ui.state.expected_hash == "typed" + long_text) << key;
    }
}

TEST_F(LongLineBox, APasteOrTypingReplacesItWhenSelected) {
    ui.clipboard.contents = "short";
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_V, true);
    EXPECT_TRUE(holds(ui.state.expected_hash, "short"));
    // The editor goes on with the cursor at the end.
    ImGui::GetIO().AddInputCharactersUTF8("!");
    ui.frame();
    EXPECT_TRUE(holds(ui.state.expected_hash, "short!"));

    ui.clipboard.contents = long_text + "\u00E9";
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_Insert, false, true);
    EXPECT_TRUE(ui.state.expected_hash == long_text + "\u00E9");
    ui.press_key(ImGuiKey_A, true);
    ImGui::GetIO().AddInputCharactersUTF8("\u00FCber");
    ui.frame();
    EXPECT_TRUE(holds(ui.state.expected_hash, "\u00FCber"));
}

TEST_F(LongLineBox, CopyAndCutTakeAllOfIt) {
    ui.clipboard.contents.reset();
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_C, true);
    ASSERT_FALSE(ui.clipboard.puts.empty());
    EXPECT_TRUE(ui.clipboard.puts.back() == long_text);
    EXPECT_TRUE(ui.state.expected_hash == long_text);
    ui.clipboard.refuse_puts = true;  // a cut the clipboard refuses removes nothing
    ui.press_key(ImGuiKey_X, true);
    EXPECT_TRUE(ui.state.expected_hash == long_text);
    ui.clipboard.refuse_puts = false;
    ui.press_key(ImGuiKey_Delete, false, true);
    EXPECT_TRUE(holds(ui.state.expected_hash, ""));
    EXPECT_TRUE(ui.clipboard.contents == long_text);
}

TEST_F(LongLineBox, ItCanBeLeftAndFocusedAgainByClick) {
    ASSERT_TRUE(ui.click("Compare Hash:"));
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    ImGui::GetIO().AddInputCharactersUTF8("lost");
    ui.press_key(ImGuiKey_Delete);
    EXPECT_TRUE(ui.state.expected_hash == long_text) << "changed while not focused";

    ui.click_at(ui.must_find_text_box("expected").rect);
    ui.press_key(ImGuiKey_A, true);
    ImGui::GetIO().AddInputCharactersUTF8("q");
    ui.frame();
    EXPECT_TRUE(holds(ui.state.expected_hash, "q"));

    ui.clipboard.contents = long_text;
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_V, true);
    ASSERT_TRUE(ui.state.expected_hash == long_text);
    ui.press_key(ImGuiKey_Escape);
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
}

// A tab stop: Shift+Tab from the Compare button after it reaches it.
TEST_F(LongLineBox, ItIsReachedByShiftTabFromTheCompareButton) {
    ASSERT_TRUE(ui.click("Compare", WidgetKind::Button));
    ui.press_key(ImGuiKey_Tab, false, true);
    ui.press_key(ImGuiKey_Backspace);
    EXPECT_TRUE(ui.state.expected_hash.empty());
}

// Tab forward from the box before it, past the button between them. The
// program tabs on from a focused button (tab_from_focused_widget, which the
// headless frames of the whole screen do not run): done here as it does.
TEST(LongLineBoxAlone, ItIsReachedByTabPastTheButtonBeforeIt) {
    HeadlessUi ui;
    std::string before;
    std::string field(1536 * 1024, 'x');
    ui.replace_update([&](Ui& draw) {
        tab_from_focused_widget();
        draw.multiline_text_box("before", before, 4);
        draw.button("Copy");
        draw.text_box("long", field);
    });
    ui.frame();
    ui.click_at(ui.must_find_text_box("before").rect);
    ui.press_key(ImGuiKey_Tab);
    EXPECT_TRUE(ui.must_find("Copy", WidgetKind::Button).focused);
    ui.press_key(ImGuiKey_Tab);
    EXPECT_TRUE(ui.must_find_text_box("long").focused);
    ui.press_key(ImGuiKey_Backspace);
    EXPECT_TRUE(field.empty());
}

TEST_F(LongLineBox, CompareChecksAgainstIt) {
    ui.state.input_text = "abc";
    ASSERT_TRUE(ui.click("SHA-256", WidgetKind::Button));
    const std::string digest = ui.state.output_text;
    ASSERT_EQ(digest.size(), 64u);
    std::string upper = digest;
    std::ranges::transform(upper, upper.begin(), [](char c) { return std::toupper(c); });
    // Blanks around it do not count: a match, though too long for the editor.
    ui.clipboard.contents = "  " + upper + std::string(2 << 20, ' ');
    ui.click_at(ui.must_find_text_box("expected").rect);
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_V, true);
    ASSERT_GT(ui.state.expected_hash.size(), kLimit);
    ASSERT_TRUE(ui.click("Compare", WidgetKind::Button));
    EXPECT_EQ(ui.state.compare_result, true);
    EXPECT_EQ(ui.state.status_message, "Hash comparison: MATCH");
    EXPECT_TRUE(ui.find("\u2713 MATCH - Hashes are identical!", WidgetKind::Label));

    ui.clipboard.contents = digest + std::string(kLimit, 'x');
    ui.click_at(ui.must_find_text_box("expected").rect);
    ui.press_key(ImGuiKey_A, true);
    ui.press_key(ImGuiKey_V, true);
    ASSERT_TRUE(ui.click("Compare", WidgetKind::Button));
    EXPECT_EQ(ui.state.compare_result, false);
    EXPECT_EQ(ui.state.status_message, "Hash comparison: NO MATCH");
}

}  // namespace
}  // namespace hashgen
