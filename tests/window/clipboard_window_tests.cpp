// The real program's clipboard against other X clients: large texts, an
// owner that never answers, the file dialog open, clipboard managers at the
// exit. Each test on a display of its own, so no clipboard owner leaks
// from one into the next.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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

// A paste from an owner that never answers gives up after the clipboard's
// 2 s stall limit; the rest is for the click, the switch of screens and a
// machine busy with other tests. A paste that hung would take the 60 s
// transfer limit or forever.
constexpr auto kSilentOwnerBound = 8s;

// Lines of printable text that differ from place to place and from seed to
// seed. Lines of editable length keep the box in the editor.
std::string large_text(std::size_t size, std::uint32_t seed) {
    std::string text(size, ' ');
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        text[i] = i % 100 == 99 ? '\n' : static_cast<char>('!' + (state >> 16) % 94);
    }
    return text;
}

std::optional<std::string> input_text(const WidgetRecordList& widgets) {
    const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
    if (!box) {
        return std::nullopt;
    }
    return box->text;
}

// Ends the session's X server as a shutdown would: the process that writes
// to the session's server log.
bool stop_x_server(const XvfbSession& x) {
    const std::filesystem::path log = x.home() / "xvfb.log";
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path() / "fd" / "2", error);
        if (!error && target == log) {
            return kill(static_cast<pid_t>(std::stoi(entry.path().filename().string())), SIGTERM) ==
                   0;
        }
    }
    return false;
}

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

    // Clicks the Settings tab; true once its screen is drawn, within 6 s (a
    // busy machine).
    static bool switches_to_settings(ProbeApp& app) {
        app.click(WidgetKind::Selectable, "Settings");
        return app.wait_for(
            [](const WidgetRecordList& widgets) {
                return find_widget(widgets, WidgetKind::Button, "Allocate Memory").has_value();
            },
            6s);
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

// Toolkits write the next INCR piece the moment the last one is taken: no
// paste of theirs may be lost. The owners take turns with two texts, so a
// paste that changes nothing shows.
TEST_F(ClipboardWindow, PastesAnEagerOwnersLargeTextEveryTime) {
    ProbeApp app(x_);
    const std::array<std::string, 2> texts{large_text(std::size_t{40} << 20, 1),
                                           large_text(std::size_t{40} << 20, 2)};
    double slowest = 0;
    for (int paste = 1; paste <= 20; ++paste) {
        SCOPED_TRACE("paste " + std::to_string(paste));
        const std::string& text = texts[static_cast<std::size_t>(paste) % 2];
        IncrOwner owner(x_.display(), {text, std::size_t{64} << 10, 0ms, {}, {}, {}});
        const auto start = Clock::now();
        app.click(WidgetKind::Button, "Paste");
        // Each look at the widgets reads the whole text: look once a second.
        ASSERT_TRUE(wait_until(
            [&] {
                const WidgetRecordList widgets = app.widgets();
                return input_text(widgets) == text && status_text(widgets) == "Pasted into input";
            },
            30s, 1s));
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
        EXPECT_EQ(owner.transfers_ended(), 1u);
    }
    std::printf("[ measured ] 20 pastes of 40 MiB from an eager owner, slowest %.2f s\n", slowest);
}

// The server may close the clipboard's own connection (xkill does): the
// clipboard stops, silently, and the window goes on.
TEST_F(ClipboardWindow, LosingTheClipboardsConnectionLeavesTheWindowWorking) {
    ProbeApp app(x_);
    copy_text(app, "copied");
    const unsigned long clipboard_window = selection_owner(x_.display(), "CLIPBOARD");
    ASSERT_NE(clipboard_window, 0u);
    ASSERT_TRUE(kill_client_of(x_.display(), clipboard_window));
    ASSERT_TRUE(wait_until([&] { return selection_owner(x_.display(), "CLIPBOARD") == 0; }, 5s));

    // Paste fails at once, not after the time a silent owner gets.
    const auto file = folder_.path() / "offered.txt";
    std::ofstream(file, std::ios::binary) << "theirs";
    ASSERT_TRUE(offer_on_clipboard(x_, file, "UTF8_STRING"));
    const auto pasted = Clock::now();
    app.click(WidgetKind::Button, "Paste");
    app.click(WidgetKind::Button, "SHA-256");
    EXPECT_TRUE(app.wait_for(
        [](const WidgetRecordList& widgets) {
            return input_text(widgets) == "copied" &&
                   status_text(widgets) == "SHA-256 hash generated";
        },
        3s));
    EXPECT_LT(Clock::now() - pasted, 1500ms);
    EXPECT_TRUE(switches_to_settings(app));

    const auto status = app.close(2s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(app.error_output(), "");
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
    EXPECT_LT(Clock::now() - pasted, kSilentOwnerBound);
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
    EXPECT_LT(Clock::now() - pasted, kSilentOwnerBound);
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

// When the X server goes away, both the window's connection and the
// clipboard's are lost, in either order: the program ends once, with status 1
// and one line, whether the clipboard thread is idle, in the middle of a
// paste (the window's thread waiting for it), or GTK has started (it installs
// a handler of its own); with the file dialog open, GTK's connection may be
// the one that notices.
TEST(ClipboardServerLoss, EndsTheProgramOnceInOneWay) {
    enum class Moment { Idle, Pasting, AfterTheFileDialog, InTheFileDialog };
    constexpr std::array<const char*, 4> kNames{"idle", "pasting", "after the file dialog",
                                                "in the file dialog"};
    for (int run = 0; run < 16; ++run) {
        const auto moment = static_cast<Moment>(run % 4);
        SCOPED_TRACE("run " + std::to_string(run) + ", " + kNames[run % 4]);
        XvfbSession x;
        ProbeApp app(x);
        if (moment == Moment::Pasting) {
            // The owner leaves without an answer: the read waits on. (No
            // connection of the test's own is open when the server goes.)
            SilentSelectionOwner owner(x.display(), "CLIPBOARD");
            app.click(WidgetKind::Button, "Paste");
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + 100 * (run % 5)));
        } else if (moment != Moment::Idle) {
            app.click(WidgetKind::Selectable, "File Hash");
            ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
                return find_widget(widgets, WidgetKind::Button, "Select File").has_value();
            }));
            app.click(WidgetKind::Button, "Select File");
            if (moment == Moment::AfterTheFileDialog) {
                ASSERT_TRUE(cancel_file_dialog(x, app.process().pid(), app.window()));
            } else {
                ASSERT_TRUE(wait_for_file_dialog(x, app.process().pid(), app.window()));
            }
        }
        ASSERT_TRUE(stop_x_server(x));
        const std::optional<ExitStatus> status = app.process().wait_for_exit(10s);
        ASSERT_TRUE(status) << "still running 10 s after the server went away";
        EXPECT_TRUE(status->exited) << "signal " << status->code;
        EXPECT_EQ(status->code, 1);
        // GTK's own connection, read only while the dialog is open, ends the
        // program with Xlib's exit(1), from the main thread too.
        EXPECT_EQ(app.error_output(), moment == Moment::InTheFileDialog
                                          ? ""
                                          : "Error: the connection to the X server was lost\n");
    }
}

}  // namespace
}  // namespace hashgen::test_support
