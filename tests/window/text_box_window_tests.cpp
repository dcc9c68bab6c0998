// The text boxes in the real window: wrapped the same focused or not,
// typing that stays in sight, the X PRIMARY selection, dead keys and Compose.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/clipboard_tools.hpp"
#include "support/probe_app.hpp"
#include "support/shared_display_test.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"
#include "support/x_tools.hpp"

namespace hashgen::test_support {
namespace {

using namespace std::chrono_literals;

class TextBoxWindow : public SharedDisplayTest {};

std::vector<std::string> line_texts(const WidgetRecord& box) {
    std::vector<std::string> texts;
    for (const WidgetLine& line : box.lines) {
        texts.push_back(line.text);
    }
    return texts;
}

// Screen coordinates of a point in the window's record.
void click_box(ProbeApp& app, const XvfbSession& x, const WidgetRecord& box, float dx, float dy,
               int button = 1) {
    const ScreenRect window = app.client_rect();
    run_command(
        {"xdotool", "mousemove", std::to_string(window.x + static_cast<int>(box.rect.x + dx)),
         std::to_string(window.y + static_cast<int>(box.rect.y + dy))},
        x.environment());
    run_command({"xdotool", "click", std::to_string(button)}, x.environment());
}

std::optional<WidgetRecord> box_of(const ProbeApp& app, WidgetKind kind, const char* id) {
    return find_widget_by_id(app.widgets(), kind, id);
}

TEST_F(TextBoxWindow, FocusedOutputShowsTheWholeDigestOnTheSameLines) {
    ProbeApp app(x());
    app.click(WidgetKind::Button, "SHA-512");
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto output = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output");
        return output && output->text.size() == 128;
    }));
    const WidgetRecord unfocused = *box_of(app, WidgetKind::MultilineTextBox, "output");
    ASSERT_GT(unfocused.lines.size(), 1u);
    std::string shown;
    for (const std::string& line : line_texts(unfocused)) {
        shown += line;
    }
    EXPECT_EQ(shown, unfocused.text);
    const auto before = app.frames_drawn();
    click_box(app, x(), unfocused, unfocused.rect.width / 2, unfocused.rect.height / 2);
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto output = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output");
        return output && output->focused;
    }));
    ASSERT_TRUE(app.wait_for_frames(before, 3));
    EXPECT_EQ(line_texts(*box_of(app, WidgetKind::MultilineTextBox, "output")),
              line_texts(unfocused));
}

TEST_F(TextBoxWindow, ATypedLongSentenceIsWrappedAndItsEndStaysInSight) {
    ProbeApp app(x());
    const WidgetRecord input = *box_of(app, WidgetKind::MultilineTextBox, "input");
    click_box(app, x(), input, input.rect.width / 2, input.rect.height / 2);
    std::string sentence;
    while (sentence.size() < 300) {
        sentence += "the quick brown fox jumps over the lazy dog ";
    }
    sentence.resize(300);
    run_command({"xdotool", "type", "--delay", "20", sentence}, x().environment());
    ASSERT_TRUE(wait_until(
        [&] {
            const auto box = box_of(app, WidgetKind::MultilineTextBox, "input");
            return box && box->text == sentence;
        },
        60s, 100ms));
    const WidgetRecord typed = *box_of(app, WidgetKind::MultilineTextBox, "input");
    ASSERT_GT(typed.lines.size(), 1u);
    std::string shown;
    for (const WidgetLine& line : typed.lines) {
        EXPECT_LE(line.rect.x + line.rect.width, typed.rect.x + typed.rect.width) << line.text;
        EXPECT_GE(line.rect.x, typed.rect.x);
        shown += line.text;
    }
    EXPECT_TRUE(sentence.ends_with(shown)) << shown;
    if (shown != sentence) {  // taller than the box: the lines at its end
        EXPECT_GE(typed.lines.size(), 4u);
    }
}

// A selection in Input becomes PRIMARY: other programs read it, and a
// middle click pastes it into Expected.
TEST_F(TextBoxWindow, ASelectionIsPrimaryAndAMiddleClickPastesIt) {
    ProbeApp app(x());
    const WidgetRecord input = *box_of(app, WidgetKind::MultilineTextBox, "input");
    click_box(app, x(), input, input.rect.width / 2, input.rect.height / 2);
    run_command({"xdotool", "type", "--delay", "20", "primary words"}, x().environment());
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
        return box && box->text == "primary words";
    }));
    app.press_key("ctrl+a");
    EXPECT_TRUE(
        wait_until([&] { return selection_text(x(), "primary") == "primary words"; }, 10s, 100ms));
    const WidgetRecord expected = *box_of(app, WidgetKind::TextBox, "expected");
    click_box(app, x(), expected, expected.rect.width / 2, expected.rect.height / 2, 2);
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::TextBox, "expected");
        return box && box->text == "primary words";
    }));
}

// The caret steps over e + U+0301 and an emoji as one character each;
// Backspace after the combining mark takes the whole cluster; Shift selects
// whole clusters, and Ctrl+C copies exactly their bytes.
TEST_F(TextBoxWindow, KeysStepOverClustersOfCombiningMarksAndEmoji) {
    ProbeApp app(x());
    TempDir folder;
    const std::string text = "ae\u0301\U0001F600b";
    ASSERT_TRUE(offer_on_clipboard(x(), folder.write("text.txt", text), "UTF8_STRING"));
    const WidgetRecord expected = *box_of(app, WidgetKind::TextBox, "expected");
    click_box(app, x(), expected, expected.rect.width / 2, expected.rect.height / 2);
    app.press_key("ctrl+v");
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::TextBox, "expected");
        return box && box->text == text && box->caret == 5;  // characters, not clusters
    }));
    app.press_key("Left");       // over b
    app.press_key("Left");       // over the emoji
    app.press_key("BackSpace");  // e and its mark together
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::TextBox, "expected");
        return box && box->text == "a\U0001F600b" && box->caret == 1;
    })) << box_of(app, WidgetKind::TextBox, "expected")->text;
    app.press_key("shift+Right");
    app.press_key("shift+Right");
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::TextBox, "expected");
        return box && box->selection_start == 1 && box->selection_end == 3;
    }));
    app.press_key("ctrl+c");
    EXPECT_TRUE(wait_until([&] { return clipboard_text(x()) == "\U0001F600b"; }, 10s, 100ms));
}

// A dead key and a Compose sequence reach the box as the characters the X
// input method composes. The window runs in a UTF-8 locale, whose Compose
// table the built-in input method reads.
TEST_F(TextBoxWindow, DeadKeysAndComposeTypeComposedCharacters) {
    const MappedKey dead_acute(x(), 230, "dead_acute");  // keys with no symbol in Xvfb's map
    const MappedKey compose(x(), 248, "Multi_key");
    Environment utf8 = x().environment();
    std::erase_if(utf8, [](const std::string& entry) {
        return entry.starts_with("LC_") || entry.starts_with("LANG");
    });
    utf8.push_back("LC_ALL=C.UTF-8");
    ProbeApp app(x(), utf8);
    const WidgetRecord input = *box_of(app, WidgetKind::MultilineTextBox, "input");
    click_box(app, x(), input, input.rect.width / 2, input.rect.height / 2);
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
        return box && box->focused;
    }));
    for (const char* key : {"dead_acute", "e", "Multi_key", "o", "c", "a"}) {
        app.press_key(key);
    }
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
        return box && box->text ==
                          "\xC3\xA9\xC2\xA9"
                          "a";  // é © a
    })) << box_of(app, WidgetKind::MultilineTextBox, "input")->text;
}

}  // namespace
}  // namespace hashgen::test_support
