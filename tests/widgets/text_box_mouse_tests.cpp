// The mouse in a text box through real frames: clicks, double- and
// triple-clicks, Shift+click and drags select; a settled selection is
// offered as PRIMARY and given up when it empties; a middle click pastes
// PRIMARY where it points.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;

class TextBoxMouse : public testing::Test {
  protected:
    void SetUp() override {
        ui.replace_update([this](Ui& draw) {
            draw.multiline_text_box("lines", lines, 4);
            draw.text_box("line", line);
        });
        ImGui::GetIO().MouseDoubleClickTime = 0.3f;
        ui.frame();
    }

    // A point inside the character at byte `at` of the first line drawn in
    // box `id`, on its left half.
    ImVec2 point_at(const char* id, std::size_t at) {
        const WidgetRecord& box = ui.must_find_text_box(id);
        const std::string& text = *box.field;
        float x = box.rect.x + ImGui::GetStyle().FramePadding.x;
        float y = box.rect.y + box.rect.height / 2.0f;
        if (!box.lines.empty()) {
            x = box.lines[0].rect.x;
            y = box.lines[0].rect.y + box.lines[0].rect.height / 2.0f;
        }
        return ImVec2(x + ImGui::CalcTextSize(text.substr(0, at).c_str()).x + 1.0f, y);
    }

    void press(ImVec2 point, int button = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = point;
        io.MouseDown[button] = true;
        ui.frame();
        io.MouseDown[button] = false;
        ui.frame();
    }

    // Long enough after a click that the next one is a click of its own.
    void pause() { ui.frames(30); }

    const WidgetRecord& box(const char* id) { return ui.must_find_text_box(id); }

    HeadlessUi ui;
    std::string lines = "alpha beta gamma\nsecond line";
    std::string line = "one two";
};

TEST_F(TextBoxMouse, ClicksPlaceTheCaretAndSelectWordsAndLines) {
    press(point_at("lines", 8));
    EXPECT_EQ(box("lines").caret, 8);
    EXPECT_TRUE(box("lines").focused);
    press(point_at("lines", 8));  // double: the word
    EXPECT_EQ(box("lines").selection_start, 6);
    EXPECT_EQ(box("lines").selection_end, 10);
    EXPECT_EQ(ui.clipboard.primary, "beta");
    press(point_at("lines", 8));  // triple: the line, with its line feed
    EXPECT_EQ(box("lines").selection_start, 0);
    EXPECT_EQ(box("lines").selection_end, 17);
    EXPECT_EQ(ui.clipboard.primary, "alpha beta gamma\n");
    pause();
    press(point_at("lines", 2));  // a click empties it: PRIMARY is given up
    EXPECT_EQ(box("lines").caret, 2);
    EXPECT_EQ(box("lines").selection_start, box("lines").selection_end);
    EXPECT_EQ(ui.clipboard.primary, std::nullopt);
    pause();
    ImGui::GetIO().KeyShift = true;  // Shift+click extends from the caret
    press(point_at("lines", 13));
    ImGui::GetIO().KeyShift = false;
    EXPECT_EQ(box("lines").selection_start, 2);
    EXPECT_EQ(box("lines").selection_end, 13);
    EXPECT_EQ(ui.clipboard.primary, "pha beta ga");
    EXPECT_EQ(lines, "alpha beta gamma\nsecond line");
}

TEST_F(TextBoxMouse, ADragSelectsAndIsOfferedWhenTheButtonIsReleased) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = point_at("line", 0);
    io.MouseDown[0] = true;
    ui.frame();
    io.MousePos = point_at("line", 3);
    ui.frame();
    EXPECT_EQ(ui.clipboard.primary, std::nullopt) << "offered before it settled";
    io.MouseDown[0] = false;
    ui.frame();
    EXPECT_EQ(box("line").selection_start, 0);
    EXPECT_EQ(box("line").selection_end, 3);
    EXPECT_EQ(ui.clipboard.primary, "one");
    // Another box's selection takes PRIMARY; emptying this one's then
    // leaves it alone.
    press(point_at("lines", 0));
    ui.press_key(ImGuiKey_End, false, true);
    EXPECT_EQ(ui.clipboard.primary, "alpha beta gamma");
    pause();
    press(point_at("line", 1));
    EXPECT_EQ(ui.clipboard.primary, "alpha beta gamma");
    // Its own, emptied, gives it up.
    ui.press_key(ImGuiKey_A, true);
    EXPECT_EQ(ui.clipboard.primary, "one two");
    ui.press_key(ImGuiKey_RightArrow);
    EXPECT_EQ(ui.clipboard.primary, std::nullopt);
}

TEST_F(TextBoxMouse, AMiddleClickPastesPrimaryWhereItPoints) {
    ui.clipboard.primary = std::string("<\r\t\0\xFF>", 6);
    press(point_at("line", 4), 2);
    EXPECT_EQ(line, "one <\r\t\uFFFD\uFFFD>two");
    ui.clipboard.primary.reset();  // nothing selected anywhere: nothing pasted
    press(point_at("lines", 0), 2);
    EXPECT_EQ(lines, "alpha beta gamma\nsecond line");
}

// Held below the box, a drag scrolls on a line a frame and selects with it.
TEST_F(TextBoxMouse, ADragPastTheEdgeScrollsAndSelectsOn) {
    lines.clear();
    for (int i = 0; i < 20; ++i) {
        lines += "line " + std::to_string(i) + "\n";
    }
    ui.frame();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = point_at("lines", 0);
    io.MouseDown[0] = true;
    ui.frame();
    const WidgetRecord& box = this->box("lines");
    io.MousePos = ImVec2(io.MousePos.x, box.rect.y + box.rect.height + 20.0f);
    ui.frames(8);
    io.MouseDown[0] = false;
    ui.frame();
    const WidgetRecord& after = this->box("lines");
    ASSERT_FALSE(after.lines.empty());
    EXPECT_NE(after.lines[0].text, "line 0") << "not scrolled";
    EXPECT_EQ(after.selection_start, 0);
    EXPECT_GT(after.selection_end, 40);  // past the lines first in sight
    EXPECT_EQ(ui.clipboard.primary, lines.substr(0, static_cast<std::size_t>(after.selection_end)));
}

}  // namespace
}  // namespace hashgen
