/*
 * Tests the wrapped display of multiline text boxes. In the app, every digest a hash button
 * produces must fit inside the output box's padding in at most four lines. A click on a wrapped
 * line hands the box to the editor with the cursor at the character boundary under the pointer.
 * Tab moves focus into the box, and a click elsewhere returns it to the wrapped view.
 * wrap_line_starts and visual_line are also checked against the program's font for word moves,
 * cuts of long words, line feeds, hanging blanks and multi-byte characters.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "hashing/digest/hash_algorithm.hpp"
#include "support/headless_ui.hpp"
#include "widgets/text_box/text_wrap.hpp"

namespace hashgen {
namespace {

using test_support::HeadlessUi;

// Concatenates the visual lines. This equals the source text only when wrapping drops no bytes,
// which holds for digests because they contain no line feeds.
std::string joined(const std::vector<WidgetLine>& lines) {
    std::string text;
    for (const WidgetLine& line : lines) {
        text += line.text;
    }
    return text;
}

TEST(WrappedTextBox, EveryDigestIsWhollyVisibleInTheOutputBox) {
    HeadlessUi ui;
    ui.state.input_text = "abc";
    for (const HashAlgorithm algorithm : kAllHashAlgorithms) {
        const std::string name(display_name(algorithm));
        // The button caption is the algorithm's display name. The next frame shows the output that
        // the click produced.
        ASSERT_TRUE(ui.click(name, WidgetKind::Button)) << name;
        ui.frame();
        const std::string digest = digest_text(algorithm, std::string_view("abc"));
        ASSERT_EQ(ui.state.output_text, digest) << name;
        const WidgetRecord& box = ui.must_find_text_box("output");
        EXPECT_EQ(joined(box.lines), digest) << name;
        EXPECT_LE(box.lines.size(), 4u) << name;
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        for (const WidgetLine& line : box.lines) {
            EXPECT_GE(line.rect.x, box.rect.x + padding.x) << name;
            // Each line's right edge must stay inside the box's right padding, so no digest
            // character is clipped.
            EXPECT_LE(line.rect.x + line.rect.width, box.rect.x + box.rect.width - padding.x)
                << name << ": " << line.text;
            EXPECT_GE(line.rect.y, box.rect.y) << name;
            EXPECT_LE(line.rect.y + line.rect.height, box.rect.y + box.rect.height) << name;
        }
    }
    // 128 characters, from the last algorithm in kAllHashAlgorithms, in a box whose `value`
    // records its height of four lines.
    EXPECT_EQ(ui.state.output_text.size(), 128u);            // the longest digest came last
    EXPECT_EQ(ui.must_find_text_box("output").value, 4.0f);  // in a box four lines high
}

// All bits set: a line index no case can reach. The test resolves it to the last visual line.
constexpr std::size_t kLastLine = ~std::size_t{0};

struct ClickCase {
    const char* name;
    std::string text;
    std::size_t line;       // visual line clicked
    std::size_t character;  // the boundary before this character of the line
    bool past_end = false;  // click right of the line's end instead
};

// A click on the wrapped text hands the box to the editor with the cursor
// on the character boundary under the pointer; typing goes there.
TEST(WrappedTextBox, ClickPutsTheEditorsCursorWhereItLanded) {
    const std::string digest = digest_text(HashAlgorithm::Sha512, std::string_view("abc"));
    const std::string cyrillic =
        "Привет мир, привет мир, привет мир, привет мир, привет мир, привет мир, привет мир";
    const std::vector<ClickCase> cases = {
        {"start", digest, 0, 0},
        {"inside a wrapped line", digest, 2, 5},
        {"past the end of the last line", digest, kLastLine, 0, true},
        {"after a line feed", "first line\nsecond line", 1, 3},
        {"two-byte characters", cyrillic, 1, 3},
    };
    for (const ClickCase& test : cases) {
        HeadlessUi ui;
        std::string field = test.text;
        ui.replace_update([&](Ui& draw) { draw.multiline_text_box("box", field, 4); });
        ui.frames(2);  // the second with the glyphs the first lacked
        const WidgetRecord box = ui.must_find_text_box("box");
        // Resolves the kLastLine sentinel into the index of the box's actual last line.
        const std::size_t clicked = test.line == kLastLine ? box.lines.size() - 1 : test.line;
        ASSERT_GT(box.lines.size(), clicked) << test.name;
        // Where the clicked line starts in the field.
        std::size_t start = 0;
        for (std::size_t i = 0; i <= clicked; ++i) {
            start =
                field.find(box.lines[i].text, i == 0 ? 0 : start + box.lines[i - 1].text.size());
        }
        const WidgetLine& line = box.lines[clicked];
        std::size_t bytes = line.text.size();
        float x = box.rect.x + box.rect.width - 4.0f;
        if (!test.past_end) {
            bytes = 0;
            // Steps over `character` characters, skipping continuation bytes (top bits 10). In the
            // Cyrillic case, character 3 ends at byte 6.
            for (std::size_t i = 0; i < test.character; ++i) {
                bytes += 1;
                while ((static_cast<unsigned char>(line.text[bytes]) & 0xC0) == 0x80) {
                    ++bytes;
                }
            }
            // One pixel right of the boundary's measured x, so the pointer falls just past that
            // boundary. The past-end case instead clicks 4 pixels inside the box's right edge.
            x = line.rect.x + ImGui::CalcTextSize(line.text.substr(0, bytes).c_str()).x + 1.0f;
        }
        ui.click_at({x, line.rect.y + line.rect.height / 2.0f, 0.0f, 0.0f});
        ImGui::GetIO().AddInputCharactersUTF8("|");
        ui.frame();
        std::string expected = test.text;
        // The click must put the "|" exactly at the line's start plus the clicked byte offset into
        // the field.
        expected.insert(start + bytes, "|");
        EXPECT_EQ(field, expected) << test.name;
        // Editing goes on where it left off.
        ImGui::GetIO().AddInputCharactersUTF8("é");
        ui.frame();
        // "|" is one byte, so the "é" typed next must follow it directly, showing the cursor
        // stayed in the editor.
        expected.insert(start + bytes + 1, "é");
        EXPECT_EQ(field, expected) << test.name;
        EXPECT_TRUE(ui.must_find_text_box("box").focused) << test.name;
    }
}

TEST(WrappedTextBox, TabHandsTheBoxToTheEditorAndAClickElsewhereTakesItBack) {
    HeadlessUi ui;
    std::string line;
    std::string lines = "abc";
    ui.replace_update([&](Ui& draw) {
        draw.text_box("line", line);
        draw.multiline_text_box("lines", lines, 4);
        draw.button("elsewhere");
    });
    // Typing nothing only focuses the single-line box. Tab then moves focus to the multiline box
    // with its cursor before "abc", so "x" gives "xabc".
    ASSERT_TRUE(ui.type_into("line", ""));
    ui.press_key(ImGuiKey_Tab);
    ImGui::GetIO().AddInputCharactersUTF8("x");
    ui.frame();
    EXPECT_EQ(lines, "xabc");
    EXPECT_EQ(line, "");

    // Clicking the button takes focus away, and the box shows its text again as wrapped lines.
    ASSERT_TRUE(ui.click("elsewhere"));
    ui.frame();
    EXPECT_EQ(ui.must_find_text_box("lines").lines.size(), 1u);
    EXPECT_EQ(ui.must_find_text_box("lines").lines.at(0).text, "xabc");
}

// The layout itself, against the real font.
struct WrapCase {
    const char* name;
    std::string text;
    std::string width_of;  // the line is exactly as wide as this text
    std::vector<std::string> lines;
};

TEST(WrappedTextBox, LinesBreakLikeADesktopTextArea) {
    HeadlessUi ui;  // the program's font
    // A frame runs first, so the font and size read below are the ones the program draws with.
    ui.frame();
    const std::vector<WrapCase> cases = {
        {"words move down whole", "one two three", "one two", {"one two ", "three"}},
        {"a word wider than the line is cut", "0123456789", "0123", {"0123", "4567", "89"}},
        {"line feeds end lines", "ab\ncd\n", "abcdefgh", {"ab", "cd", ""}},
        {"blanks hang past the edge", "ab     cd", "ab c", {"ab     ", "cd"}},
        {"multi-byte characters stay whole", "ééééé", "éé", {"éé", "éé", "é"}},
        {"four-byte characters stay whole", "a😀b😀c", "a😀", {"a😀", "b😀", "c"}},
        {"empty", "", "a", {""}},
    };
    const TextMetrics metrics(*ImGui::GetFont(), ImGui::GetFontSize());
    for (const WrapCase& test : cases) {
        // Half a pixel wider than the reference text, so text exactly that wide still fits despite
        // float rounding. For "one two three", "one two " fits (its blank hangs past the edge) and
        // "three" moves down.
        const float width = ImGui::CalcTextSize(test.width_of.c_str()).x + 0.5f;
        const auto starts = wrap_line_starts(metrics, test.text, width, 100);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            lines.emplace_back(visual_line(test.text, starts, i));
        }
        EXPECT_EQ(lines, test.lines) << test.name;
    }
}

}  // namespace
}  // namespace hashgen
