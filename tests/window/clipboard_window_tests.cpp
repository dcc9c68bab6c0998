// The real program's clipboard against other X clients: large texts, an
// owner that never answers, the file dialog open, clipboard managers at the
// exit. Each test on a display of its own, so no clipboard owner leaks
// from one into the next.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/clipboard_tools.hpp"
#include "support/file_dialog_driver.hpp"
#include "support/probe_app.hpp"
#include "support/selection_stubs.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"
#include "support/x_tools.hpp"
#include "support/xvfb_session.hpp"

namespace hashgen::test_support {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ClipboardWindow : public ::testing::Test {
  protected:
    // Another program offers `text`; Paste takes it into the input box.
    void paste_offered(ProbeApp& app, const std::string& text) {
        const auto file = folder_.path() / "offered.txt";
        std::ofstream(file, std::ios::binary) << text;
        ASSERT_TRUE(offer_on_clipboard(x_, file, "UTF8_STRING"));
        app.click(WidgetKind::Button, "Paste");
        ASSERT_TRUE(app.wait_for(
            [&](const WidgetRecordList& widgets) {
                const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
                return box && box->text.size() == text.size() &&
                       status_text(widgets) == "Pasted into input";
            },
            60s));
    }

    // Puts `text` on the clipboard with the input row's Copy.
    void copy_text(ProbeApp& app, const std::string& text) {
        paste_offered(app, text);
        app.click(WidgetKind::Button, "Copy", 0);
        ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
            return status_text(widgets) == "Copied input to clipboard";
        }));
    }

    // Clicks the Settings tab; true once its screen is drawn, within 3 s.
    static bool switches_to_settings(ProbeApp& app) {
        app.click(WidgetKind::Selectable, "Settings");
        return app.wait_for(
            [](const WidgetRecordList& widgets) {
                return find_widget(widgets, WidgetKind::Button, "Allocate Memory").has_value();
            },
            3s);
    }

    XvfbSession x_;
    TempDir folder_;
};

// Over the 16 MiB one X request may carry, which once ended the program.
// The clipboard class's own tests take 64 MiB each way: with that much in
// the input box every frame here takes seconds.
TEST_F(ClipboardWindow, TextOverOneRequestsLimitGoesBothWays) {
    ProbeApp app(x_);
    std::string text(24 << 20, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
    }
    const auto start = Clock::now();
    copy_text(app, text);
    std::printf("[ measured ] 24 MiB pasted from xclip -i and copied back in %.2f s\n",
                std::chrono::duration<double>(Clock::now() - start).count());
    const std::optional<std::string> served = clipboard_text(x_);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->size(), text.size());
    EXPECT_TRUE(*served == text);
    EXPECT_TRUE(app.process().running());

    // The window draws at once after the long read.
    EXPECT_TRUE(switches_to_settings(app));
}

TEST_F(ClipboardWindow, OwnerThatNeverAnswersLeavesTheWindowWorking) {
    ProbeApp app(x_);
    paste_offered(app, "before");
    SilentSelectionOwner hung(x_.display(), "CLIPBOARD");

    // The failed paste changes nothing and says nothing.
    app.click(WidgetKind::Button, "Paste");
    app.click(WidgetKind::Button, "SHA-256");
    EXPECT_TRUE(app.wait_for(
        [](const WidgetRecordList& widgets) {
            const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
            return box && box->text == "before" && status_text(widgets) == "SHA-256 hash generated";
        },
        3s));

    const auto pasted = Clock::now();
    app.click(WidgetKind::Button, "Paste");
    EXPECT_TRUE(switches_to_settings(app));
    EXPECT_LT(Clock::now() - pasted, 3s);
}

// The text boxes' own shortcuts go through the same clipboard.
TEST_F(ClipboardWindow, TextBoxShortcutsUseTheSameBoundedClipboard) {
    ProbeApp app(x_);
    const auto input = find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "input");
    ASSERT_TRUE(input);
    const ScreenRect window = app.client_rect();
    click_at(x_, window.x + static_cast<int>(input->rect.x + input->rect.width / 2),
             window.y + static_cast<int>(input->rect.y + input->rect.height / 2));
    run_command({"xdotool", "type", "--delay", "20", "typed"}, x_.environment());
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
        return box && box->text == "typed";
    }));
    app.press_key("ctrl+a");
    app.press_key("ctrl+c");
    EXPECT_TRUE(wait_until([&] { return clipboard_text(x_) == "typed"; }, 10s));

    SilentSelectionOwner hung(x_.display(), "CLIPBOARD");
    const auto pasted = Clock::now();
    app.press_key("ctrl+v");
    EXPECT_TRUE(switches_to_settings(app));
    EXPECT_LT(Clock::now() - pasted, 3s);
}

TEST_F(ClipboardWindow, CopiedTextIsServedWhileTheFileDialogIsOpen) {
    ProbeApp app(x_);
    copy_text(app, "copied before the dialog");
    app.click(WidgetKind::Selectable, "File Hash");
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::Button, "Select File").has_value();
    }));
    app.click(WidgetKind::Button, "Select File");
    ASSERT_TRUE(wait_for_file_dialog(x_, app.process().pid(), app.window()));
    EXPECT_EQ(clipboard_text(x_), "copied before the dialog");
    EXPECT_TRUE(cancel_file_dialog(x_, app.process().pid(), app.window()));
}

TEST_F(ClipboardWindow, ClipboardManagerThatNeverAnswersDoesNotHoldUpTheExit) {
    ProbeApp app(x_);
    copy_text(app, "copied");
    SilentSelectionOwner hung_manager(x_.display(), "CLIPBOARD_MANAGER");
    const auto status = app.close(2s);
    ASSERT_TRUE(status) << "still running 2 s after the close request";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
}

TEST_F(ClipboardWindow, ClipboardManagerKeepsTheCopiedTextAfterTheExit) {
    FakeClipboardManager manager(x_.display());
    ProbeApp app(x_);
    copy_text(app, "kept after the exit \u2713");
    const auto status = app.close(2s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(manager.saved_text(), "kept after the exit \u2713");
    EXPECT_EQ(clipboard_text(x_), "kept after the exit \u2713");
}

}  // namespace
}  // namespace hashgen::test_support
