// The real program in a real X window on a private virtual display, driven
// with X events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "support/clipboard_tools.hpp"
#include "support/file_dialog_driver.hpp"
#include "support/never_ending_runs.hpp"
#include "support/probe_app.hpp"
#include "support/rgba_image.hpp"
#include "support/shared_display_test.hpp"
#include "support/wait_until.hpp"
#include "support/x_client.hpp"
#include "support/x_tools.hpp"
#include "support/xvfb_session.hpp"

namespace hashgen::test_support {

using namespace std::chrono_literals;

namespace {

class RealWindow : public SharedDisplayTest {};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(RealWindow, IsAFixedSize550By600WindowWithTitleAndIcon) {
    ProbeApp app(x());

    EXPECT_EQ(window_property(x(), app.window(), "WM_NAME"), "WM_NAME = \"Hash Generator\"\n");
    const ScreenRect rect = app.client_rect();
    EXPECT_EQ(rect.width, 550);
    EXPECT_EQ(rect.height, 600);

    const std::string hints = window_property(x(), app.window(), "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified minimum size: 550 by 600"), std::string::npos) << hints;
    EXPECT_NE(hints.find("program specified maximum size: 550 by 600"), std::string::npos) << hints;

    // The icon property starts with the width and height of its first image.
    EXPECT_EQ(window_property(x(), app.window(), "_NET_WM_ICON", "32c", "=$0,$1\n"),
              "_NET_WM_ICON=64,64\n");
}

TEST_F(RealWindow, TabsSwitchOnRealClicks) {
    ProbeApp app(x());
    const auto selected = [](const WidgetRecordList& widgets, std::string_view tab) {
        const auto widget = find_widget(widgets, WidgetKind::Selectable, tab);
        return widget && widget->selected;
    };
    ASSERT_TRUE(selected(app.widgets(), "Text Hash"));
    EXPECT_EQ(status_text(app.widgets()), "Ready");

    struct Step {
        std::string_view tab;
        std::string_view status;
    };
    for (const Step step : {Step{"File Hash", "Switched to File Hash mode"},
                            Step{"Settings", "Switched to Settings mode"},
                            Step{"Text Hash", "Switched to Text Hash mode"}}) {
        app.click(WidgetKind::Selectable, step.tab);
        EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
            return selected(widgets, step.tab) && status_text(widgets) == step.status;
        })) << step.tab;
        for (std::string_view other : {"Text Hash", "File Hash", "Settings"}) {
            if (other != step.tab) {
                EXPECT_FALSE(selected(app.widgets(), other)) << other;
            }
        }
    }
}

TEST_F(RealWindow, TypedTextReachesTheInputBox) {
    ProbeApp app(x());
    const auto input = find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "input");
    ASSERT_TRUE(input);
    const ScreenRect window = app.client_rect();
    click_at(x(), window.x + static_cast<int>(input->rect.x + input->rect.width / 2),
             window.y + static_cast<int>(input->rect.y + input->rect.height / 2));
    run_command({"xdotool", "type", "--delay", "20", "abc"}, x().environment());
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
        return box && box->text == "abc";
    }));
    app.click(WidgetKind::Button, "SHA-256");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::MultilineTextBox,
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
            .has_value();
    }));
}

TEST_F(RealWindow, UsesNoCpuWhileIdle) {
    ProbeApp app(x());
    const pid_t pid = app.process().pid();
    // Let the frames that follow start-up finish.
    long settled = cpu_ticks(pid);
    ASSERT_TRUE(wait_until(
        [&] {
            std::this_thread::sleep_for(300ms);
            const long now = cpu_ticks(pid);
            return std::exchange(settled, now) == now;
        },
        kWindowTimeout));

    const long before = cpu_ticks(pid);
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(cpu_ticks(pid) - before, 0) << "CPU ticks used in 5 s of idling";
}

TEST_F(RealWindow, FirstFrameIsDark) {
    ProbeApp app(x());
    TempDir folder;
    const auto shot = folder.path() / "first-frame.png";
    ASSERT_TRUE(screenshot(x(), app.client_rect(), shot));
    if (const char* keep = std::getenv("HASHGEN_SCREENSHOT_DIR")) {
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "first-frame.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const auto image = load_png(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 550);
    EXPECT_EQ(image->height, 600);
    EXPECT_LT(mean_luminance(*image), 40.0);
}

TEST_F(RealWindow, CloseRequestEndsWithStatusZero) {
    ProbeApp app(x());
    const auto status = app.close();
    ASSERT_TRUE(status) << "still running after the close request";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
}

TEST_F(RealWindow, FileDialogHandsBackTheChosenFileAndCancelKeepsIt) {
    ProbeApp app(x());
    ASSERT_TRUE(open_file_hash_screen_with_buffer(app));
    TempDir folder;
    const auto file = folder.path() / "chosen file.txt";
    std::ofstream(file) << "abc";

    app.click(WidgetKind::Button, "Select File");
    ASSERT_TRUE(choose_in_file_dialog(x(), app.process().pid(), app.window(), file));
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::Label, "Selected: chosen file.txt") &&
               status_text(widgets) == "Selected file: chosen file.txt";
    }));

    app.click(WidgetKind::Button, "Select File");
    ASSERT_TRUE(cancel_file_dialog(x(), app.process().pid(), app.window()));
    // The window draws again after the dialog, with the choice kept.
    app.click(WidgetKind::Button, "SHA-256");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::Label, "Selected: chosen file.txt") &&
               status_text(widgets).value_or("").starts_with("Hash generation completed in");
    }));
    EXPECT_TRUE(find_widget(app.widgets(), WidgetKind::MultilineTextBox,
                            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

// The dialog is modal: clicks and keys that reach the main window while it
// is open (moved aside, so they can) are dropped, not acted on once it
// closes: no hash starts, no screen changes, nothing is typed.
TEST_F(RealWindow, InputToTheWindowWhileTheDialogIsOpenIsDiscarded) {
    ProbeApp app(x());
    ASSERT_TRUE(open_file_hash_screen_with_buffer(app));
    TempDir folder;
    const WidgetRecordList screen = app.widgets();
    const ScreenRect window = app.client_rect();
    const auto click_on = [&](std::optional<WidgetRecord> widget) {
        ASSERT_TRUE(widget);
        click_at(x(), window.x + static_cast<int>(widget->rect.x + widget->rect.width / 2),
                 window.y + static_cast<int>(widget->rect.y + widget->rect.height / 2));
    };
    const auto as_before = [](const WidgetRecordList& w, const std::string& name) {
        const auto tab = find_widget(w, WidgetKind::Selectable, "File Hash");
        const auto expected = find_widget_by_id(w, WidgetKind::TextBox, "expected");
        const auto output = find_widget_by_id(w, WidgetKind::MultilineTextBox, "output");
        return tab && tab->selected && find_widget(w, WidgetKind::Label, "Selected: " + name) &&
               status_text(w) == "Selected file: " + name && expected && expected->text.empty() &&
               output && output->text.empty() && std::ranges::none_of(w, [](const WidgetRecord& r) {
                   return r.text.starts_with("\u23f1") || r.text.starts_with("Error");
               });
    };
    // Each round: open the dialog, move it off the window, act on the window,
    // choose a file. Anything replayed would be handled before a later click
    // opens the dialog again, so one more opened and cancelled (which changes
    // nothing) comes before the check.
    const auto round = [&](const std::string& name, const std::function<void()>& meanwhile) {
        std::ofstream(folder.path() / name) << "abc";
        app.click(WidgetKind::Button, "Select File");
        ASSERT_TRUE(move_file_dialog(x(), app.process().pid(), app.window(), 600, 0));
        meanwhile();
        ASSERT_TRUE(
            choose_in_file_dialog(x(), app.process().pid(), app.window(), folder.path() / name));
        ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
            return find_widget(w, WidgetKind::Label, "Selected: " + name).has_value();
        }));
        ASSERT_TRUE(find_widget(app.widgets(), WidgetKind::Button, "Select File"))
            << "the screen changed: " << status_text(app.widgets()).value_or("");
        app.click(WidgetKind::Button, "Select File");
        ASSERT_TRUE(cancel_file_dialog(x(), app.process().pid(), app.window()));
        EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& w) { return as_before(w, name); }))
            << name << ": " << status_text(app.widgets()).value_or("");
    };

    // A hash and a screen change.
    round("algorithm.txt", [&] {
        click_on(find_widget(screen, WidgetKind::Button, "MD5"));
        click_on(find_widget(screen, WidgetKind::Selectable, "Text Hash"));
    });
    ASSERT_FALSE(HasFatalFailure());
    // Text typed into a box clicked meanwhile (the window has the keyboard).
    round("typed.txt", [&] {
        click_on(find_widget(screen, WidgetKind::Button, "SHA-256"));
        click_on(find_widget_by_id(screen, WidgetKind::TextBox, "expected"));
        run_command({"xdotool", "windowfocus", "--sync", std::to_string(app.window())},
                    x().environment());
        run_command({"xdotool", "type", "--delay", "20", "typed"}, x().environment());
    });
}

TEST_F(RealWindow, FileDroppedOnTheWindowIsSelectedAndHashedFromItsPath) {
    ProbeApp app(x());
    ASSERT_TRUE(open_file_hash_screen_with_buffer(app));
    TempDir folder;
    // Spaces, a percent sign and non-ASCII bytes travel percent-encoded in the URI.
    const std::string name = "dropped 100% \u2713.txt";
    std::ofstream(folder.path() / name) << "abc";

    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), folder.path() / name));
    EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::Label, "Selected: " + name) &&
               status_text(widgets) == "Selected file: " + name;
    }));
    app.click(WidgetKind::Button, "SHA-256");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::MultilineTextBox,
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
            .has_value();
    })) << status_text(app.widgets()).value_or("");
}

// Regular files below the folder, except the graphics driver's shader cache.
std::set<std::filesystem::path> files_below(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() &&
            entry.path().string().find("mesa_shader_cache") == std::string::npos) {
            files.insert(entry.path());
        }
    }
    return files;
}

// The desktop's shared list of recently used files, with one entry another
// program made an hour ago (GTK drops entries older than its age limit).
std::string recent_files_list() {
    const std::time_t an_hour_ago = std::time(nullptr) - 3600;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000000Z", std::gmtime(&an_hour_ago));
    std::string list = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///srv/another-programs-file.txt" added="STAMP" modified="STAMP" visited="STAMP">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:applications>
          <bookmark:application name="editor" exec="&apos;editor %u&apos;" modified="STAMP" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";
    for (auto at = list.find("STAMP"); at != std::string::npos; at = list.find("STAMP")) {
        list.replace(at, 5, stamp);
    }
    return list;
}

TEST_F(RealWindow, ChoosingAFileKeepsTheUsersRecentFilesAndSettings) {
    // The user's own settings backend, not the test session's in-memory one.
    Environment environment = x().environment();
    std::erase_if(environment,
                  [](const std::string& entry) { return entry.starts_with("GSETTINGS_BACKEND="); });
    const auto recent_files = x().home() / "data" / "recently-used.xbel";
    std::ofstream(recent_files) << recent_files_list();
    const auto before = files_below(x().home());
    {
        ProbeApp app(x(), environment);
        TempDir folder;
        std::ofstream(folder.path() / "private.txt") << "abc";
        app.click(WidgetKind::Selectable, "File Hash");
        ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
            return find_widget(widgets, WidgetKind::Button, "Select File").has_value();
        }));
        app.click(WidgetKind::Button, "Select File");
        ASSERT_TRUE(choose_in_file_dialog(x(), app.process().pid(), app.window(),
                                          folder.path() / "private.txt"));
        ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
            return find_widget(widgets, WidgetKind::Label, "Selected: private.txt").has_value();
        }));
        const auto status = app.close();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0);
        // The dialog's own settings were not handed to the user's settings store.
        EXPECT_EQ(app.error_output().find("dconf"), std::string::npos) << app.error_output();
    }
    EXPECT_NE(read_file(recent_files).find("file:///srv/another-programs-file.txt"),
              std::string::npos)
        << "another program's recent file was lost:\n"
        << read_file(recent_files);
    for (const auto& file : files_below(x().home())) {
        EXPECT_TRUE(before.contains(file)) << "written: " << file;
    }
    std::filesystem::remove(recent_files);
}

TEST_F(RealWindow, ClosingWhileAFileIsHashedEndsTheProcessAtOnce) {
    ProbeApp app(x());
    ASSERT_TRUE(open_file_hash_screen_with_buffer(app));
    TempDir folder;
    // 64 GiB without using disk space: hashing it takes minutes.
    const auto file = folder.path() / "huge.bin";
    std::ofstream{file};
    std::filesystem::resize_file(file, std::uintmax_t{64} << 30);

    app.click(WidgetKind::Button, "Select File");
    ASSERT_TRUE(choose_in_file_dialog(x(), app.process().pid(), app.window(), file));
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return find_widget(widgets, WidgetKind::Label, "Selected: huge.bin").has_value();
    }));
    app.click(WidgetKind::Button, "SHA3-512");
    ASSERT_TRUE(app.wait_for(progress_bar_shown)) << "the hash did not start";

    const auto status = app.close(3s);
    ASSERT_TRUE(status) << "still running 3 s after the close request";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
}

TEST_F(RealWindow, ClipboardExchangesTextWithOtherPrograms) {
    ProbeApp app(x());
    TempDir folder;
    const auto input_box = [](const WidgetRecordList& widgets) {
        return find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
    };
    ASSERT_TRUE(input_box(app.widgets()));

    // Text another program put there is pasted, symbols included.
    const std::string offered = "pasted \u2713 text";
    std::ofstream(folder.path() / "text.txt", std::ios::binary) << offered;
    ASSERT_TRUE(offer_on_clipboard(x(), folder.path() / "text.txt", "UTF8_STRING"));
    app.click(WidgetKind::Button, "Paste");
    EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        const auto box = input_box(widgets);
        return box && box->text == offered && status_text(widgets) == "Pasted into input";
    }));

    // A copied digest can be read by another program.
    app.click(WidgetKind::Button, "SHA-256");
    std::string digest;
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        if (const auto output =
                find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output")) {
            digest = output->text;
        }
        return digest.size() == 64;
    }));
    app.click(WidgetKind::Button, "Copy", 1);  // the output row's Copy
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return status_text(widgets) == "Copied output to clipboard";
    }));
    EXPECT_EQ(clipboard_text(x()), digest);

    // A clipboard with only an image: Paste changes nothing and says nothing.
    std::filesystem::copy_file(
        std::filesystem::path(HASHGEN_SOURCE_DIR) / "src/main/window_icon.png",
        folder.path() / "image.png");
    ASSERT_TRUE(offer_on_clipboard(x(), folder.path() / "image.png", "image/png"));
    app.click(WidgetKind::Button, "Paste");
    app.click(WidgetKind::Button, "SHA-256");  // a visible change to wait for
    EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        return status_text(widgets) == "SHA-256 hash generated";
    })) << status_text(app.widgets()).value_or("");
    const auto box = input_box(app.widgets());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, offered);
    EXPECT_TRUE(app.process().running());
}

// Fonts, style and every explicit space follow the display's content scale:
// with Xft.dpi 192 (content scale 2) the window and every widget on the
// three screens are twice as large as at scale 1 (to a pixel of rounding).
TEST(ScaledWindow, AtContentScaleTwoEveryWidgetIsTwiceAsLarge) {
    const XvfbSession x("1280x1280x24");
    struct Run {
        ScreenRect window;
        std::vector<WidgetRecordList> screens;
    };
    const auto run_probe = [&] {
        ProbeApp app(x);
        Run run{app.client_rect(), {app.widgets()}};
        for (const char* tab : {"File Hash", "Settings"}) {
            app.click(WidgetKind::Selectable, tab);
            const std::string status = std::string("Switched to ") + tab + " mode";
            EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
                return status_text(w) == status;
            })) << tab;
            run.screens.push_back(app.widgets());
        }
        EXPECT_EQ(app.close()->code, 0);
        return run;
    };
    const Run normal = run_probe();
    ASSERT_EQ(normal.window.width, 550);
    ASSERT_EQ(normal.window.height, 600);

    TempDir folder;
    std::ofstream(folder.path() / "resources") << "Xft.dpi: 192\n";
    ASSERT_EQ(run_command({"xrdb", "-nocpp", "-merge", (folder.path() / "resources").string()},
                          x.environment())
                  .status.code,
              0);
    const Run scaled = run_probe();
    EXPECT_EQ(scaled.window.width, 1100);
    EXPECT_EQ(scaled.window.height, 1200);

    ASSERT_EQ(scaled.screens.size(), normal.screens.size());
    for (std::size_t screen = 0; screen < normal.screens.size(); ++screen) {
        const WidgetRecordList& small = normal.screens[screen];
        const WidgetRecordList& large = scaled.screens[screen];
        ASSERT_EQ(large.size(), small.size()) << "screen " << screen;
        for (std::size_t i = 0; i < small.size(); ++i) {
            SCOPED_TRACE("screen " + std::to_string(screen) + ", widget " + std::to_string(i) +
                         " \"" + small[i].text + "\"");
            ASSERT_EQ(large[i].kind, small[i].kind);
            ASSERT_EQ(large[i].text, small[i].text);
            EXPECT_NEAR(large[i].rect.x, 2.0f * small[i].rect.x, 1.0f);
            EXPECT_NEAR(large[i].rect.y, 2.0f * small[i].rect.y, 1.0f);
            EXPECT_NEAR(large[i].rect.width, 2.0f * small[i].rect.width, 1.0f);
            EXPECT_NEAR(large[i].rect.height, 2.0f * small[i].rect.height, 1.0f);
        }
    }
}

// The SHA-256 digest of a file's bytes by another tool.
std::string sha256sum_of(const XvfbSession& x, const std::filesystem::path& file) {
    const auto result = run_command({"sha256sum", file.string()}, x.environment());
    return result.output.substr(0, 64);
}

// Clicks into the input box and waits until it edits (the cursor is in it).
void click_into_input(ProbeApp& app, const XvfbSession& x) {
    const auto input = find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "input");
    ASSERT_TRUE(input);
    const ScreenRect window = app.client_rect();
    click_at(x, window.x + static_cast<int>(input->rect.x + input->rect.width / 2),
             window.y + static_cast<int>(input->rect.y + input->rect.height / 2));
}

// The SHA-256 button's digest of the input, once shown.
std::string input_digest(ProbeApp& app) {
    app.click(WidgetKind::Button, "SHA-256");
    std::string digest;
    app.wait_for([&](const WidgetRecordList& widgets) {
        const auto output = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output");
        digest = output ? output->text : "";
        return digest.size() == 64;
    });
    return digest;
}

std::optional<std::string> input_text(const WidgetRecordList& widgets) {
    const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "input");
    return box ? std::optional<std::string>(box->text) : std::nullopt;
}

TEST_F(RealWindow, TypedFourByteCharacterIsHashedAsItsUtf8Bytes) {
    const MappedKey emoji_key(x(), 248, "0x101f600");  // a key with no symbol in Xvfb's map
    ProbeApp app(x());
    TempDir folder;
    const std::string typed = "a\U0001F600b";
    const auto bytes = folder.write("typed.txt", typed);
    click_into_input(app, x());
    // xdotool reads its text in the locale's encoding.
    Environment utf8 = x().environment();
    std::erase_if(utf8, [](const std::string& entry) { return entry.starts_with("LC_ALL="); });
    utf8.push_back("LC_ALL=C.UTF-8");
    run_command({"xdotool", "type", "--delay", "50", typed}, utf8);
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        return input_text(widgets) == typed;
    })) << input_text(app.widgets()).value_or("(no box)");
    EXPECT_EQ(input_digest(app), sha256sum_of(x(), bytes));
}

// Ctrl+V and the Paste button put the same bytes in the input, carriage
// returns, tabs and other control characters included.
TEST_F(RealWindow, CtrlVPastesTheClipboardBytesLikeThePasteButton) {
    ProbeApp app(x());
    TempDir folder;
    const std::string offered = "line 1\r\nline\t2\x01\x1B\U0001F600 \u4E16\u754C\r";
    const auto bytes = folder.write("offered.txt", offered);
    const std::string expected_digest = sha256sum_of(x(), bytes);
    ASSERT_TRUE(offer_on_clipboard(x(), bytes, "UTF8_STRING"));

    click_into_input(app, x());
    app.press_key("ctrl+v");
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        return input_text(widgets) == offered;
    })) << input_text(app.widgets()).value_or("(no box)");
    EXPECT_EQ(input_digest(app), expected_digest);

    // The same text by the button, over a different input.
    click_into_input(app, x());
    run_command({"xdotool", "type", "--delay", "50", "zz"}, x().environment());
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& widgets) {
        return input_text(widgets).value_or("").size() == offered.size() + 2;
    }));
    app.click(WidgetKind::Button, "Paste");
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& widgets) {
        return status_text(widgets) == "Pasted into input";
    }));
    EXPECT_EQ(input_text(app.widgets()), offered);
    EXPECT_EQ(input_digest(app), expected_digest);
}

TEST_F(RealWindow, WithoutADisplayFailsWithOneErrorLine) {
    TempDir folder;
    const auto stderr_file = folder.path() / "stderr.txt";
    ChildProcess program({program_path().string()}, x().environment_without_display(), std::nullopt,
                         stderr_file);
    const auto status = program.wait_for_exit(kWindowTimeout);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);

    const std::string error = read_file(stderr_file);
    EXPECT_TRUE(error.starts_with("Error: ")) << error;
    EXPECT_GT(error.size(), std::string("Error: \n").size()) << "no description: " << error;
    EXPECT_TRUE(error.ends_with('\n')) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

}  // namespace
}  // namespace hashgen::test_support

// ---------------------------------------------------------------------------
// Long texts in the real window, its address space capped at 2 GiB from the
// first frame on (what the program needs at start is far below that).

namespace hashgen::test_support {
namespace {

constexpr std::uint64_t kTwoGiB = std::uint64_t{2} << 30;

// As `prlimit --as`, on the running probe.
void cap_address_space(ProbeApp& app, const XvfbSession& x) {
    const std::string cap = std::to_string(kTwoGiB);
    const auto result = run_command(
        {"prlimit", "--pid", std::to_string(app.process().pid()), "--as=" + cap + ":" + cap},
        x.environment());
    ASSERT_TRUE(result.status.exited && result.status.code == 0) << "prlimit failed";
}

// Waits for the condition on the window's record. The record holds the
// whole text of each box: polled at a slow pace, or reading it would take
// the cores the window needs.
bool wait_for_record(const ProbeApp& app,
                     const std::function<bool(const WidgetRecordList&)>& condition,
                     std::chrono::milliseconds timeout = 60s) {
    return wait_until([&] { return condition(app.widgets()); }, timeout, 250ms);
}

// Pastes the file's text into the input box with the Paste button.
bool paste_into_input_box(ProbeApp& app, const XvfbSession& x, const std::filesystem::path& file,
                          const std::string& text) {
    if (!offer_on_clipboard(x, file, "UTF8_STRING")) {
        return false;
    }
    app.click(WidgetKind::Button, "Paste");
    return wait_for_record(
        app, [&](const WidgetRecordList& widgets) { return input_text(widgets) == text; });
}

// Presses SHA-256 and waits for this digest in the output box.
bool shows_digest_of_input(ProbeApp& app, const std::string& digest) {
    app.click(WidgetKind::Button, "SHA-256");
    return wait_for_record(app, [&](const WidgetRecordList& widgets) {
        const auto output = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output");
        return output && output->text == digest;
    });
}

// "x" and 30 MB of characters that never end a wrapped line: the whole run
// is one visual line, of which the box draws only what it shows.
TEST_F(RealWindow, ThirtyMegabyteRunsThatNeverEndALineArePastedAndHashedUnderACap) {
    ProbeApp app(x());
    cap_address_space(app, x());
    TempDir folder;
    for (const auto& [name, piece] : kRunsThatNeverEndALine) {
        const std::string text = "x" + repeated(piece, 30u << 20);
        const auto file = folder.write("run.txt", text);
        ASSERT_TRUE(paste_into_input_box(app, x(), file, text))
            << name << ": " << (app.process().running() ? "running" : "the program died");
        EXPECT_TRUE(shows_digest_of_input(app, sha256sum_of(x(), file))) << name;
    }
    EXPECT_TRUE(app.process().running());
}

// A line of 30 MB is edited where a click puts the caret, with all but a
// few bytes of it after the caret, under the address-space cap: the edit
// goes in there, and the digest is the edited text's.
TEST_F(RealWindow, AThirtyMegabyteLineIsEditedAtAClickUnderACap) {
    const std::string text = "start " + std::string(30u << 20, 'x');
    ProbeApp app(x());
    cap_address_space(app, x());
    TempDir folder;
    const auto file = folder.write("line.txt", text);
    ASSERT_TRUE(paste_into_input_box(app, x(), file, text));

    const auto before = app.frames_drawn();
    click_into_input(app, x());
    ASSERT_TRUE(app.wait_for_frames(before, 3));
    run_command({"xdotool", "type", "--delay", "50", "!"}, x().environment());
    std::string edited;
    ASSERT_TRUE(wait_for_record(app, [&](const WidgetRecordList& widgets) {
        edited = input_text(widgets).value_or("");
        return edited.size() == text.size() + 1;
    })) << (app.process().running() ? "running" : "the program died");
    const std::size_t at = edited.find('!');
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, 6u);
    EXPECT_LT(at, 1u << 20) << "the caret was not where the click was";
    const auto edited_file = folder.write("edited.txt", edited);
    edited.erase(at, 1);
    EXPECT_TRUE(edited == text);
    EXPECT_TRUE(shows_digest_of_input(app, sha256sum_of(x(), edited_file)))
        << status_text(app.widgets()).value_or("(no status)");
    EXPECT_TRUE(app.process().running());
}

}  // namespace
}  // namespace hashgen::test_support
