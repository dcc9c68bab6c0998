// The text boxes through real frames: a field changes only when the user
// edits it, every character survives typing and the clipboard shortcuts, and
// the shortcuts move the clipboard's bytes exactly.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/headless_ui.hpp"
#include "widgets/text_box/text_box.hpp"

namespace hashgen {
namespace {

using namespace std::string_literals;
using test_support::HeadlessUi;

const std::string kFffd = "\xEF\xBF\xBD";

// The three boxes of the Text Hash screen and the fields they edit.
struct Box {
    const char* id;
    std::string AppState::*field;
};
constexpr Box kBoxes[] = {
    {"input", &AppState::input_text},
    {"output", &AppState::output_text},
    {"expected", &AppState::expected_hash},
};

// Clicks into the box and puts the cursor at the end of its text.
void focus_end(HeadlessUi& ui, const Box& box) {
    ui.frame();
    const WidgetRecord* record = ui.find_text_box(box.id);
    ASSERT_NE(record, nullptr) << box.id;
    ui.click_at(record->rect);
    ui.press_key(ImGuiKey_End, true);
}

TEST(TextBoxEditing, TypedCharactersOfEveryPlaneReachTheField) {
    const std::string typed[] = {
        "a\U0001F600b",                     // emoji, four bytes
        "\U0001D11E\U00020000\U0010FFFF",   // music, CJK extension B, the last code point
        "\uE000\uF8FF\U000F0000",           // private use
        "\u00FC\u4E16\u754C \u05E9\u0301",  // two and three bytes, combining
    };
    for (const Box& box : kBoxes) {
        for (const std::string& text : typed) {
            HeadlessUi ui;
            ui.state.*box.field = "x";
            focus_end(ui, box);
            ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
            ui.frame();
            EXPECT_EQ(ui.state.*box.field, "x" + text) << box.id;
        }
    }
}

// Focusing, moving the cursor, selecting and leaving a box never rewrite
// its field, whatever text it holds.
TEST(TextBoxEditing, FocusCursorMovesAndSelectionLeaveTheFieldAsItWas) {
    const std::string fields[] = {
        "a\U0001F600b\U0001D11E",                                       // astral
        "e\u0301a\u0308\u0915\u094D\u0937",                             // combining
        "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 abc",  // right-to-left
        "a\r\nb\tc\x01",                                                // control characters
        "\u200B\u200D\uFEFF\u3000 \uFFFD",                              // zero-width, blanks
    };
    struct Step {
        const char* name;
        ImGuiKey key;
        bool ctrl;
        bool shift;
    };
    const Step steps[] = {
        {"home", ImGuiKey_Home, true, false},
        {"right", ImGuiKey_RightArrow, false, false},
        {"right", ImGuiKey_RightArrow, false, false},
        {"select", ImGuiKey_RightArrow, false, true},
        {"select", ImGuiKey_End, false, true},
        {"left", ImGuiKey_LeftArrow, false, false},
        {"all", ImGuiKey_A, true, false},
        {"word", ImGuiKey_LeftArrow, true, true},
        {"down", ImGuiKey_DownArrow, false, false},
    };
    for (const Box& box : kBoxes) {
        for (const std::string& field : fields) {
            HeadlessUi ui;
            ui.state.*box.field = field;
            focus_end(ui, box);
            EXPECT_EQ(ui.state.*box.field, field) << box.id << " focused";
            for (const Step& step : steps) {
                ui.press_key(step.key, step.ctrl, step.shift);
                EXPECT_EQ(ui.state.*box.field, field) << box.id << " " << step.name;
            }
            ASSERT_TRUE(ui.click("Compare Hash:"));  // away from the box
            ui.frames(2);
            EXPECT_EQ(ui.state.*box.field, field) << box.id << " left";
        }
    }
}

// A field holding bytes no box can show (only code can put them there:
// every way in for the user makes text showable) is made showable by its box
// before it is shown, so the wrapped view and the editor show the same
// characters and an edit never joins bytes into a character the box never
// showed: E2 82 is the start of "\u20AC" (E2 82 AC).
TEST(TextBoxEditing, BytesNoBoxCanShowAreReplacedBeforeTheBoxShowsThem) {
    const std::string field = "\xE2\x82Y\xAC";
    const std::string shown = kFffd + "Y" + kFffd;
    for (const Box& box : kBoxes) {
        HeadlessUi ui;
        ui.state.*box.field = field;
        ui.frames(2);
        EXPECT_EQ(ui.state.*box.field, shown) << box.id;
        const WidgetRecord unfocused = ui.must_find_text_box(box.id);
        if (unfocused.kind == WidgetKind::MultilineTextBox) {
            ASSERT_EQ(unfocused.lines.size(), 1u) << box.id;
            EXPECT_EQ(unfocused.lines[0].text, shown) << box.id << ": the wrapped view";
        }
        focus_end(ui, box);
        const WidgetRecord focused = ui.must_find_text_box(box.id);
        EXPECT_EQ(focused.caret, 3) << box.id << ": three characters before the caret";
        if (focused.kind == WidgetKind::MultilineTextBox) {
            ASSERT_EQ(focused.lines.size(), 1u) << box.id;
            EXPECT_EQ(focused.lines[0].text, shown) << box.id << ": focused";
        }
        ui.press_key(ImGuiKey_LeftArrow);
        ui.press_key(ImGuiKey_Backspace);
        EXPECT_EQ(ui.state.*box.field, kFffd + kFffd) << box.id;
        EXPECT_NE(ui.state.*box.field, "\u20AC") << box.id;
    }
}

// A platform may hand over a lone surrogate (its own decoder lets one
// through): it arrives as U+FFFD, in the toolkit's typing and in this layer's.
TEST(TextBoxEditing, ATypedLoneSurrogateArrivesAsAReplacementCharacter) {
    for (const Box& box : kBoxes) {
        for (const ImWchar with :
             {ImWchar{'a'}, ImWchar{0xE000}}) {  // the second: this layer types
            HeadlessUi ui;
            focus_end(ui, box);
            ImGuiIO& io = ImGui::GetIO();
            io.AddInputCharacter(with);
            io.AddInputCharacter(0xD800);
            io.AddInputCharacter(0xDFFF);
            ui.frame();
            char first[5] = {};
            ImTextCharToUtf8(first, with);
            EXPECT_EQ(ui.state.*box.field, first + kFffd + kFffd) << box.id;
        }
    }
}

// The toolkit keeps a box's undo history when the box is focused again; if
// its text changed meanwhile, the history is of another text and undoing it
// would work past the text's end. It is dropped then.
TEST(TextBoxEditing, UndoAfterTheFieldChangedElsewhereChangesNothing) {
    for (const Box& box : kBoxes) {
        HeadlessUi ui;
        ui.state.*box.field = "a fairly long text to edit";
        focus_end(ui, box);
        ImGui::GetIO().AddInputCharactersUTF8(" and more typed at its end");
        ui.frame();
        ASSERT_TRUE(ui.click("Compare Hash:"));  // away from the box
        ui.state.*box.field = "x";
        focus_end(ui, box);
        ui.press_key(ImGuiKey_Z, true);
        ui.press_key(ImGuiKey_Z, true);
        EXPECT_EQ(ui.state.*box.field, "x") << box.id;
        // The history goes on from there.
        ImGui::GetIO().AddInputCharactersUTF8("y");
        ui.frame();
        ui.press_key(ImGuiKey_Z, true);
        EXPECT_EQ(ui.state.*box.field, "x") << box.id;
    }
}

// A screen reader selects by characters between frames: offsets past the
// end are the end, an offset inside a cluster moves back to its start, and
// the caret is where the request ends, whichever way it runs.
TEST(TextBoxEditing, ASelectionAskedBetweenFramesLandsOnClusterBoundaries) {
    // a, e + combining acute, b, an emoji, c: six characters, five clusters.
    const std::string text = "ae\u0301b\U0001F600c";
    struct Case {
        const char* name;
        long anchor, caret;
        int expected_caret, expected_start, expected_end;
    };
    const Case cases[] = {
        {"caret at the start", 0, 0, 0, 0, 0},
        {"caret on a combining mark", 2, 2, 1, 1, 1},
        {"caret past the end", 99, 99, 6, 6, 6},
        {"forwards", 1, 5, 5, 1, 5},
        {"backwards", 4, 1, 1, 1, 4},
        {"from inside a cluster to past the end", 2, 99, 6, 1, 6},
    };
    for (const Box& box : kBoxes) {
        for (const Case& c : cases) {
            HeadlessUi ui;
            ui.state.*box.field = text;
            focus_end(ui, box);
            const WidgetRecord& drawn = ui.must_find_text_box(box.id);
            select_in_text_box(drawn.box_id, ui.state.*box.field, c.anchor, c.caret);
            ui.frame();
            const WidgetRecord& record = ui.must_find_text_box(box.id);
            EXPECT_EQ(record.caret, c.expected_caret) << box.id << ": " << c.name;
            EXPECT_EQ(record.selection_start, c.expected_start) << box.id << ": " << c.name;
            EXPECT_EQ(record.selection_end, c.expected_end) << box.id << ": " << c.name;
            EXPECT_EQ(ui.state.*box.field, text) << box.id << ": " << c.name;
        }
    }
}

// The caret and selection the screen reader is told, in characters, stay
// right through edits and moves far into a long text, before and after the
// place they are counted from.
TEST(TextBoxEditing, CaretInCharactersFollowsEditsFarIntoALongText) {
    HeadlessUi ui;
    // Plain letters, then characters of two to four bytes: a count carried
    // over an edit it should not have been would be off.
    std::string text(std::size_t{200} << 10, 'a');
    while (text.size() < (std::size_t{400} << 10)) {
        text += "\u4E16\U0001F600\u00FC";
    }
    ui.state.input_text = text;
    const auto chars = [](std::string_view bytes) {
        return static_cast<int>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    };
    const int total = chars(text);
    focus_end(ui, kBoxes[0]);
    ui.frame();
    EXPECT_EQ(ui.must_find_text_box("input").caret, total);

    struct Step {
        const char* name;
        std::function<void()> act;
        int caret, start, end;
    };
    const Step steps[] = {
        {"typed at the end", [&] { ImGui::GetIO().AddInputCharactersUTF8("\u00E9"); }, total + 1,
         total + 1, total + 1},
        {"Backspace", [&] { ui.press_key(ImGuiKey_Backspace); }, total, total, total},
        {"Left", [&] { ui.press_key(ImGuiKey_LeftArrow); }, total - 1, total - 1, total - 1},
        {"Shift+Ctrl+Home", [&] { ui.press_key(ImGuiKey_Home, true, true); }, 0, 0, total - 1},
        {"typed over the selection", [&] { ImGui::GetIO().AddInputCharactersUTF8("\U0001F600"); },
         1, 1, 1},
        {"Ctrl+End", [&] { ui.press_key(ImGuiKey_End, true); }, 2, 2, 2},
        {"typed at the start",
         [&] {
             ui.press_key(ImGuiKey_Home, true);
             ImGui::GetIO().AddInputCharactersUTF8("ab");
             ui.frame();
             ui.press_key(ImGuiKey_End, true);
         },
         4, 4, 4},
        {"written from outside, then Ctrl+End",
         [&] {
             ui.state.input_text = text;
             ui.frame();
             ui.press_key(ImGuiKey_End, true);
         },
         total, total, total},
        {"Backspace after the write", [&] { ui.press_key(ImGuiKey_Backspace); }, total - 1,
         total - 1, total - 1},
        {"a long selection deleted",
         [&] {
             select_in_text_box(ui.must_find_text_box("input").box_id, ui.state.input_text, 100000,
                                200000);
             ui.frame();
             ui.press_key(ImGuiKey_Delete);
         },
         100000, 100000, 100000},
    };
    for (const Step& step : steps) {
        step.act();
        ui.frames(2);
        const WidgetRecord& record = ui.must_find_text_box("input");
        EXPECT_EQ(record.caret, step.caret) << step.name;
        EXPECT_EQ(record.selection_start, step.start) << step.name;
        EXPECT_EQ(record.selection_end, step.end) << step.name;
    }
}

// The box scrolls to a caret a screen reader put out of sight.
TEST(TextBoxEditing, ACaretAskedOutOfSightIsScrolledIntoSight) {
    HeadlessUi ui;
    for (int line = 0; line < 200; ++line) {
        ui.state.input_text += "line " + std::to_string(line) + "\n";
    }
    focus_end(ui, kBoxes[0]);
    ASSERT_FALSE(ui.must_find_text_box("input").lines.empty());
    EXPECT_NE(ui.must_find_text_box("input").lines.front().text, "line 0");
    select_in_text_box(ui.must_find_text_box("input").box_id, ui.state.input_text, 0, 0);
    ui.frames(2);
    const WidgetRecord& record = ui.must_find_text_box("input");
    ASSERT_FALSE(record.lines.empty());
    EXPECT_EQ(record.lines.front().text, "line 0");
    EXPECT_EQ(record.caret, 0);
}

// Ctrl+V and Shift+Insert put the clipboard's text at the cursor, control
// characters included: the same bytes the Paste button puts in the input.
TEST(TextBoxEditing, PasteShortcutsInsertTheClipboardBytesAtTheCursor) {
    const std::string clip = "x\r\ny\tz\x01\x1B\x7F\U0001F600\uE000 ";
    struct Shortcut {
        const char* name;
        ImGuiKey key;
        bool ctrl;
        bool shift;
    };
    for (const Shortcut shortcut : {Shortcut{"ctrl+v", ImGuiKey_V, true, false},
                                    Shortcut{"shift+insert", ImGuiKey_Insert, false, true}}) {
        for (const Box& box : kBoxes) {
            HeadlessUi ui;
            ui.clipboard.contents = clip;
            ui.state.*box.field = "ab";
            focus_end(ui, box);
            ui.press_key(ImGuiKey_LeftArrow);
            ui.press_key(shortcut.key, shortcut.ctrl, shortcut.shift);
            EXPECT_EQ(ui.state.*box.field, "a" + clip + "b") << box.id << " " << shortcut.name;
            // A selection is replaced.
            ui.press_key(ImGuiKey_A, true);
            ui.press_key(shortcut.key, shortcut.ctrl, shortcut.shift);
            EXPECT_EQ(ui.state.*box.field, clip) << box.id << " " << shortcut.name;
        }
    }
    HeadlessUi ui;
    ui.clipboard.contents = clip;
    ASSERT_TRUE(ui.click("Paste"));
    EXPECT_EQ(ui.state.input_text, clip);
}

// Vertices the last frame drew, in all windows.
int drawn_vertices() {
    const ImDrawData* data = ImGui::GetDrawData();
    return data == nullptr ? 0 : data->TotalVtxCount;
}

// A paste that gives a box a line of megabytes goes in at the caret, the
// box keeps the keyboard, and drawing it costs what is in sight: never the
// whole line.
TEST(TextBoxEditing, PasteOfAVeryLongLineGoesInAndTheBoxGoesOn) {
    const std::string long_line = std::string(1536 * 1024, 'x') + "\u00E9\n";
    struct PasteCase {
        const char* name;
        std::string field;  // the cursor goes between its first and second byte
        std::string clip;
    };
    const std::vector<PasteCase> cases = {
        {"one long line", "ab", long_line},
        {"joined to the line after the cursor", "a" + std::string(600 * 1024, 'b'),
         "short\n" + std::string(600 * 1024, 'y')},
        {"lines of their own", "a" + std::string(600 * 1024, 'b'),
         "\n" + std::string(600 * 1024, 'y') + "\n"},
    };
    for (const PasteCase& test : cases) {
        for (const Box& box : kBoxes) {
            const std::string where = std::string(box.id) + ", " + test.name;
            HeadlessUi ui;
            ui.clipboard.contents = test.clip;
            ui.state.*box.field = test.field;
            focus_end(ui, box);
            ui.press_key(ImGuiKey_Home, true);
            ui.press_key(ImGuiKey_RightArrow);
            ASSERT_NE(ImGui::GetActiveID(), 0u) << where;

            ui.press_key(ImGuiKey_V, true);
            const std::string expected = test.field.substr(0, 1) + test.clip + test.field.substr(1);
            EXPECT_TRUE(ui.state.*box.field == expected) << where;
            EXPECT_NE(ImGui::GetActiveID(), 0u) << where;
            EXPECT_LT(drawn_vertices(), 60000) << where << ": the long line was drawn whole";
            // Typing goes on at the caret, after the pasted text.
            ImGui::GetIO().AddInputCharactersUTF8("z");
            ui.frames(2);
            EXPECT_TRUE(ui.state.*box.field ==
                        test.field.substr(0, 1) + test.clip + "z" + test.field.substr(1))
                << where;
            EXPECT_LT(drawn_vertices(), 60000) << where;
        }
    }
}

TEST(TextBoxEditing, CopyAndCutShortcutsTakeTheSelectionByteForByte) {
    const std::string field = "a\r\n\t\U0001F600\x01\x1B\u0301\uFFFD\u200Bb";
    for (const Box& box : kBoxes) {
        HeadlessUi ui;
        ui.state.*box.field = field;
        focus_end(ui, box);
        ui.press_key(ImGuiKey_A, true);
        ui.press_key(ImGuiKey_C, true);
        ASSERT_FALSE(ui.clipboard.puts.empty()) << box.id;
        EXPECT_EQ(ui.clipboard.puts.back(), field) << box.id;
        EXPECT_EQ(ui.state.*box.field, field) << box.id;

        // Part of it: from the second character to the end.
        ui.press_key(ImGuiKey_Home, true);
        ui.press_key(ImGuiKey_RightArrow);
        ui.press_key(ImGuiKey_End, true, true);
        ui.press_key(ImGuiKey_Insert, true);
        EXPECT_EQ(ui.clipboard.puts.back(), field.substr(1)) << box.id;

        // A cut the clipboard refuses removes nothing.
        ui.clipboard.refuse_puts = true;
        ui.press_key(ImGuiKey_X, true);
        EXPECT_EQ(ui.state.*box.field, field) << box.id;
        ui.clipboard.refuse_puts = false;
        ui.press_key(ImGuiKey_Delete, false, true);
        EXPECT_EQ(ui.clipboard.contents, field.substr(1)) << box.id;
        EXPECT_EQ(ui.state.*box.field, "a") << box.id;
    }
}

// Text from the clipboard arrives with each invalid sequence as U+FFFD (and
// NUL, which no box can hold), through the button and the shortcut alike.
TEST(TextBoxEditing, InvalidBytesFromTheClipboardArriveAsReplacementCharacters) {
    const std::string offered =
        "a\xF1\x80\x80\xE1\x80\xC2"
        "b\x80\0c"s;
    const std::string arrived = "a" + kFffd + kFffd + kFffd + "b" + kFffd + kFffd + "c";
    {
        HeadlessUi ui;
        ui.clipboard.contents = offered;
        ASSERT_TRUE(ui.click("Paste"));
        EXPECT_EQ(ui.state.input_text, arrived);
    }
    for (const Box& box : kBoxes) {
        HeadlessUi ui;
        ui.clipboard.contents = offered;
        focus_end(ui, box);
        ui.press_key(ImGuiKey_V, true);
        EXPECT_EQ(ui.state.*box.field, arrived) << box.id;
    }
}

TEST(TextBoxEditing, ShortcutsWithoutClipboardTextChangeNothing) {
    HeadlessUi ui;
    ui.clipboard.contents = std::nullopt;
    ui.state.input_text = "keep";
    focus_end(ui, kBoxes[0]);
    ui.press_key(ImGuiKey_V, true);
    EXPECT_EQ(ui.state.input_text, "keep");
    // Nothing selected: Ctrl+C offers nothing.
    ui.press_key(ImGuiKey_C, true);
    EXPECT_TRUE(ui.clipboard.puts.empty());
}

}  // namespace
}  // namespace hashgen
