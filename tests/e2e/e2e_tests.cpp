// Whole user journeys through the real program on a private virtual display:
// every step is a real click or key press, every digest is checked against a
// command-line tool run at test time.
//
// Closing the window while a file is hashed is covered by
// tests/window/window_tests.cpp (ClosingWhileAFileIsHashedEndsTheProcessAtOnce).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "buffer/work_buffer.hpp"
#include "support/clipboard_tools.hpp"
#include "support/file_dialog_driver.hpp"
#include "support/loop_device.hpp"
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

class EndToEnd : public SharedDisplayTest {};

// ---- Files -----------------------------------------------------------------

// Pseudo-random bytes: digests of zeros would hide a reader that skips pieces.
void write_random_file(const std::filesystem::path& file, std::uint64_t bytes, unsigned seed) {
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 generator(seed);
    std::vector<std::uint64_t> block(1 << 16);
    for (std::uint64_t left = bytes; left > 0;) {
        std::generate(block.begin(), block.end(), std::ref(generator));
        const std::uint64_t chunk = std::min<std::uint64_t>(left, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(chunk));
        left -= chunk;
    }
}

// A large file that uses almost no disk: holes, with marks at the start, the
// middle and the end so the digest depends on where each piece lands.
void write_sparse_file(const std::filesystem::path& file, std::uint64_t bytes) {
    std::ofstream{file};
    std::filesystem::resize_file(file, bytes);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    for (const std::uint64_t at : {std::uint64_t{0}, bytes / 2, bytes - 5}) {
        out.seekp(static_cast<std::streamoff>(at));
        out.write("mark!", 5);
    }
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string uppercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The first word a digest tool prints, lowercased.
std::string reference_digest(std::vector<std::string> argv, const std::filesystem::path& file) {
    argv.push_back(file.string());
    const CommandResult result =
        run_command(argv, {"PATH=/usr/bin:/bin", "LC_ALL=C"}, std::chrono::minutes(2));
    if (!result.status.exited || result.status.code != 0) {
        return "(" + argv.front() + " failed)";
    }
    return lowercase(result.output.substr(0, result.output.find_first_of(" \n")));
}

// ---- Steps in the window -----------------------------------------------------

bool has(const WidgetRecordList& widgets, WidgetKind kind, std::string_view text) {
    return find_widget(widgets, kind, text).has_value();
}

bool shows(const ProbeApp& app, WidgetKind kind, std::string_view text) {
    return app.wait_for([&](const WidgetRecordList& w) { return has(w, kind, text); });
}

bool tab_selected(const WidgetRecordList& widgets, std::string_view tab) {
    const auto widget = find_widget(widgets, WidgetKind::Selectable, tab);
    return widget && widget->selected;
}

// Settings tab, a size choice, "Allocate Memory", then the ready line.
void allocate_buffer(ProbeApp& app, std::string_view size_caption, int mb) {
    app.click(WidgetKind::Selectable, "Settings");
    ASSERT_TRUE(shows(app, WidgetKind::Heading, "Memory Buffer Settings"));
    app.click(WidgetKind::Selectable, size_caption);
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + std::to_string(mb) + " MB"));
    app.click(WidgetKind::Button, "Allocate Memory");
    const std::string ready = "\u2713 " + std::to_string(mb) + " MB allocated and ready";
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
        const auto line = find_widget(w, WidgetKind::Label, ready);
        return line && line->colour == kGreen;
    })) << status_text(app.widgets()).value_or("");
}

void open_file_hash_screen(ProbeApp& app) {
    app.click(WidgetKind::Selectable, "File Hash");
    ASSERT_TRUE(shows(app, WidgetKind::Button, "Select File"));
}

void choose_file(const XvfbSession& x, ProbeApp& app, const std::filesystem::path& file) {
    app.click(WidgetKind::Button, "Select File");
    ASSERT_TRUE(choose_in_file_dialog(x, app.process().pid(), app.window(), file));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + file.filename().string()));
}

// Clicks into the text box and types, key by key; true once the box holds
// exactly `typed`.
bool type_into(const XvfbSession& x, ProbeApp& app, WidgetKind kind, std::string_view id,
               const std::string& typed) {
    const auto box = find_widget_by_id(app.widgets(), kind, id);
    if (!box) {
        return false;
    }
    const ScreenRect window = app.client_rect();
    click_at(x, window.x + static_cast<int>(box->rect.x + box->rect.width / 2),
             window.y + static_cast<int>(box->rect.y + box->rect.height / 2));
    run_command({"xdotool", "type", "--delay", "8", typed}, x.environment());
    return app.wait_for([&](const WidgetRecordList& w) {
        const auto now = find_widget_by_id(w, kind, id);
        return now && now->text == typed;
    });
}

// True once the status line says the file hash completed (within a minute).
bool completes(const ProbeApp& app) {
    return app.wait_for(
        [](const WidgetRecordList& w) {
            return status_text(w).value_or("").starts_with("Hash generation completed in ");
        },
        std::chrono::minutes(1));
}

std::optional<std::string> output_text(const WidgetRecordList& widgets) {
    const auto box = find_widget_by_id(widgets, WidgetKind::MultilineTextBox, "output");
    if (!box) {
        return std::nullopt;
    }
    return box->text;
}

// The label that starts with `prefix`, if drawn.
std::optional<WidgetRecord> label_starting(const WidgetRecordList& widgets,
                                           std::string_view prefix) {
    for (const WidgetRecord& widget : widgets) {
        if (widget.kind == WidgetKind::Label && widget.text.starts_with(prefix)) {
            return widget;
        }
    }
    return std::nullopt;
}

// "Output" copied with its Copy button, read back by another program, typed
// into "Expected:" in capitals with blanks around it, then "Compare".
void copy_and_compare(const XvfbSession& x, ProbeApp& app, const std::string& expected) {
    app.click(WidgetKind::Button, "Copy");  // the File Hash screen's only Copy
    ASSERT_TRUE(app.wait_for(
        [](const WidgetRecordList& w) { return status_text(w) == "Copied output to clipboard"; }));
    EXPECT_EQ(clipboard_text(x), expected);

    ASSERT_TRUE(
        type_into(x, app, WidgetKind::TextBox, "expected", "  " + uppercase(expected) + " "))
        << "typed text did not arrive whole";
    app.click(WidgetKind::Button, "Compare");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        const auto verdict =
            find_widget(w, WidgetKind::Label, "\u2713 MATCH - Hashes are identical!");
        return verdict && verdict->colour == kGreen && status_text(w) == "Hash comparison: MATCH";
    })) << status_text(app.widgets()).value_or("");
}

// ---- The road of a file hash --------------------------------------------------

struct Road {
    const char* name;
    const char* algorithm;     // button caption
    const char* size_caption;  // Settings size choice
    int buffer_mb;
    std::uint64_t file_bytes;
    bool sparse;                         // a long job: the running state is checked on the way
    std::vector<std::string> reference;  // tool and options; the file goes last
};

// Test names carry the case's name; this keeps its bytes out of the listing.
void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

class FileHashRoad : public EndToEnd, public ::testing::WithParamInterface<Road> {};

// A frame of a running file hash, piece by piece: the bar, the tab lock, the
// running time, the disabled tabs and button, the status line.
void expect_running_job_shown(const WidgetRecordList& w, std::string_view algorithm) {
    const auto bar = std::find_if(w.begin(), w.end(), [](const WidgetRecord& r) {
        return r.kind == WidgetKind::ProgressBar;
    });
    ASSERT_NE(bar, w.end()) << "no progress bar";
    EXPECT_TRUE(bar->text.ends_with('%')) << bar->text;
    const auto lock =
        find_widget(w, WidgetKind::Label, "\u26a0 Tab switching disabled during hashing");
    ASSERT_TRUE(lock) << "no tab lock notice";
    EXPECT_EQ(lock->colour, kYellow);
    const auto timer = label_starting(w, "\u23f1 ");
    ASSERT_TRUE(timer) << "no timing label";
    EXPECT_EQ(timer->colour, kYellow);
    EXPECT_FALSE(timer->text.starts_with("\u23f1 Completed")) << timer->text;
    for (const char* tab : {"Text Hash", "File Hash", "Settings"}) {
        const auto t = find_widget(w, WidgetKind::Selectable, tab);
        ASSERT_TRUE(t) << tab;
        EXPECT_FALSE(t->enabled) << tab;
    }
    const auto button = find_widget(w, WidgetKind::Button, algorithm);
    ASSERT_TRUE(button) << algorithm;
    EXPECT_FALSE(button->enabled) << algorithm;
    EXPECT_TRUE(status_text(w).value_or("").starts_with("Generating hash... "))
        << status_text(w).value_or("");
}

TEST_P(FileHashRoad, DigestMatchesAnotherToolAndTheBufferIsReadyAgain) {
    const Road& road = GetParam();
    TempDir folder;
    const auto file = folder.path() / (std::string(road.name) + ".bin");
    if (road.sparse) {
        write_sparse_file(file, road.file_bytes);
    } else {
        write_random_file(file, road.file_bytes, 7);
    }
    // Worked out beside the window, from the same bytes.
    auto reference = std::async(std::launch::async, reference_digest, road.reference, file);

    ProbeApp app(x());
    allocate_buffer(app, road.size_caption, road.buffer_mb);
    open_file_hash_screen(app);
    choose_file(x(), app, file);
    app.click(WidgetKind::Button, road.algorithm);

    if (road.sparse) {
        // One frame with progress shown, so every piece is seen together.
        WidgetRecordList running;
        EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
            const auto bar = std::find_if(w.begin(), w.end(), [](const WidgetRecord& r) {
                return r.kind == WidgetKind::ProgressBar;
            });
            if (bar == w.end() || bar->value <= 0.0f) {
                return false;
            }
            running = w;
            return true;
        })) << "no frame showed the job's progress";
        if (!running.empty()) {
            expect_running_job_shown(running, road.algorithm);
        }
    }

    const std::string expected = reference.get();
    ASSERT_TRUE(completes(app)) << status_text(app.widgets()).value_or("");
    const WidgetRecordList done = app.widgets();
    EXPECT_EQ(output_text(done), expected);
    EXPECT_FALSE(progress_bar_shown(done));
    const auto timer = label_starting(done, "\u23f1 Completed in ");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->colour, kGreen);
    // Label and status line carry the same duration text.
    EXPECT_EQ("Hash generation completed in " + timer->text.substr(timer->text.find(" in ") + 4),
              status_text(done));
    for (const char* tab : {"Text Hash", "File Hash", "Settings"}) {
        const auto t = find_widget(done, WidgetKind::Selectable, tab);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->enabled) << tab;
    }

    copy_and_compare(x(), app, expected);

    // The worker took the buffer with it; a new one of the same size is ready.
    app.click(WidgetKind::Selectable, "Settings");
    EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
        const auto line =
            find_widget(w, WidgetKind::Label,
                        "\u2713 " + std::to_string(road.buffer_mb) + " MB allocated and ready");
        return line && line->colour == kGreen &&
               has(w, WidgetKind::Label,
                   "Successfully allocated " + std::to_string(road.buffer_mb) + " MB");
    }));
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, FileHashRoad,
    ::testing::Values(
        // Several whole reads and a short last one.
        Road{"Sha256Buffer16",
             "SHA-256",
             "16 MB",
             16,
             40 * kBytesPerMb + 12345,
             false,
             {"sha256sum"}},
        Road{"Blake2Buffer32", "BLAKE2", "32 MB", 32, 70 * kBytesPerMb + 7, false, {"b2sum"}},
        Road{"Crc32Buffer64",
             "CRC32",
             "64 MB",
             64,
             150 * kBytesPerMb + 3,
             false,
             {"rhash", "--printf=%{crc32}\\n"}},
        // Smaller than the buffer: one short read.
        Road{"Sha3_512SmallFile",
             "SHA3-512",
             "16 MB",
             16,
             1000,
             false,
             {"openssl", "dgst", "-sha3-512", "-r"}},
        // Long enough to watch it run.
        Road{"Sha256Buffer128Sparse2GiB",
             "SHA-256",
             "128 MB",
             128,
             2 * 1024 * kBytesPerMb + 4321,
             true,
             {"openssl", "dgst", "-sha256", "-r"}}),
    [](const ::testing::TestParamInfo<Road>& road_info) {
        return std::string(road_info.param.name);
    });

// ---- Allocation lock -----------------------------------------------------------

// The frames a press on the tab could have been handled in all drew the
// allocation still running: true when, after the press, the probe reported
// two more frames and the latest one still shows "Allocating memory...".
// (A frame count written after the press covers at least the frames drawn
// when it was sent; two more frames began after it and polled its event.)
bool later_frames_still_allocating(const ProbeApp& app) {
    const auto allocating = [&] {
        return has(app.widgets(), WidgetKind::Label, "Allocating memory...");
    };
    const auto count_at_press = app.frames_drawn();
    std::optional<std::uint64_t> after_press;
    wait_until(
        [&] {
            if (app.frames_drawn() != count_at_press) {
                after_press = app.frames_drawn();
            }
            return after_press.has_value() || !allocating();
        },
        kWindowTimeout, 5ms);
    if (!after_press) {
        return false;
    }
    std::optional<std::uint64_t> now;
    wait_until(
        [&] {
            now = app.frames_drawn();
            return *now >= *after_press + 2 || !allocating();
        },
        kWindowTimeout, 5ms);
    return *now >= *after_press + 2 && allocating();
}

TEST_F(EndToEnd, AllocatingTwoGigabytesLocksTheTabs) {
    // Without huge pages the 2 GB block takes about a second to fill: time
    // for a press to land while it runs. The probe inherits the setting.
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    ProbeApp app(x());
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);

    app.click(WidgetKind::Selectable, "Settings");
    ASSERT_TRUE(shows(app, WidgetKind::Heading, "Memory Buffer Settings"));
    app.click(WidgetKind::Selectable, "2 GB");
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: 2048 MB"));
    const auto text_hash_tab = find_widget(app.widgets(), WidgetKind::Selectable, "Text Hash");
    ASSERT_TRUE(text_hash_tab);
    const ScreenRect window = app.client_rect();
    const int tab_x =
        window.x + static_cast<int>(text_hash_tab->rect.x + text_hash_tab->rect.width / 2);
    const int tab_y =
        window.y + static_cast<int>(text_hash_tab->rect.y + text_hash_tab->rect.height / 2);

    // An allocation can end before the press is seen to land; then the
    // pointer leaves the tab before the release (no click) and it is tried again.
    bool pressed_while_allocating = false;
    int attempts = 0;
    while (attempts < 5 && !pressed_while_allocating) {
        app.click(WidgetKind::Button, attempts++ == 0 ? "Allocate Memory" : "Re-allocate Memory");
        // The window keeps drawing while the block is filled.
        ASSERT_TRUE(shows(app, WidgetKind::Label, "Allocating memory..."))
            << "no frame showed the allocation running";
        const WidgetRecordList busy = app.widgets();
        const auto lock = find_widget(busy, WidgetKind::Label,
                                      "\u26a0 Tab switching disabled during memory allocation");
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock->colour, kYellow);
        const auto allocating = find_widget(busy, WidgetKind::Label, "Allocating memory...");
        ASSERT_TRUE(allocating) << "Allocating memory...";
        EXPECT_EQ(allocating->colour, kYellow);
        EXPECT_TRUE(has(busy, WidgetKind::Label, "Allocating..."));
        EXPECT_TRUE(has(busy, WidgetKind::Label, "Allocating 2048 MB..."));
        EXPECT_EQ(std::ranges::count_if(
                      busy, [](const WidgetRecord& r) { return r.kind == WidgetKind::Spinner; }),
                  2);
        EXPECT_FALSE(progress_bar_shown(busy));
        for (const WidgetRecord& widget : busy) {
            if (widget.kind == WidgetKind::Selectable) {
                EXPECT_FALSE(widget.enabled) << widget.text;
            }
        }

        run_command({"xdotool", "mousemove", std::to_string(tab_x), std::to_string(tab_y),
                     "mousedown", "1"},
                    x().environment());
        pressed_while_allocating = later_frames_still_allocating(app);
        if (!pressed_while_allocating) {
            run_command({"xdotool", "mousemove", std::to_string(window.x + window.width - 10),
                         std::to_string(window.y + window.height - 10)},
                        x().environment());
        }
        run_command({"xdotool", "mouseup", "1"}, x().environment());
        ASSERT_TRUE(shows(app, WidgetKind::Label, "\u2713 2048 MB allocated and ready"));
    }
    ASSERT_TRUE(pressed_while_allocating) << "every allocation ended before the press landed";
    RecordProperty("allocations", attempts);

    // The press and release on the tab did not switch screens. A later click
    // on a size choice is handled after the release: once it shows, the
    // release has been too.
    app.click(WidgetKind::Selectable, "16 MB");
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: 16 MB"));
    const WidgetRecordList after = app.widgets();
    EXPECT_TRUE(tab_selected(after, "Settings"));
    EXPECT_FALSE(tab_selected(after, "Text Hash"));
    EXPECT_EQ(status_text(after), "Successfully allocated 2048 MB");
    EXPECT_FALSE(
        has(after, WidgetKind::Label, "\u26a0 Tab switching disabled during memory allocation"));
    // Unlocked again: the same tab now works.
    app.click(WidgetKind::Selectable, "Text Hash");
    EXPECT_TRUE(app.wait_for(
        [](const WidgetRecordList& w) { return status_text(w) == "Switched to Text Hash mode"; }));
}

// ---- Failing files -------------------------------------------------------------

struct FailedHash {
    std::string error_line;
    std::string status;
};

FailedHash wait_for_failure(const ProbeApp& app) {
    FailedHash failure;
    app.wait_for([&](const WidgetRecordList& w) {
        const std::string status = status_text(w).value_or("");
        if (!status.starts_with("Hash generation failed after ")) {
            return false;
        }
        failure.status = status;
        for (const WidgetRecord& widget : w) {
            if (widget.kind == WidgetKind::Label && widget.colour == kRed) {
                failure.error_line = widget.text;
            }
        }
        return true;
    });
    return failure;
}

// "Hash generation failed after 1ms - " + error: the duration part is free.
bool failed_status_ends_with(const std::string& status, const std::string& error) {
    return status.starts_with("Hash generation failed after ") && status.ends_with(" - " + error);
}

TEST_F(EndToEnd, FileDeletedAfterChoosingShowsTheOsError) {
    TempDir folder;
    const auto file = folder.path() / "gone.txt";
    std::ofstream(file) << "soon gone";
    ProbeApp app(x());
    allocate_buffer(app, "16 MB", 16);
    open_file_hash_screen(app);
    choose_file(x(), app, file);
    std::filesystem::remove(file);

    app.click(WidgetKind::Button, "MD5");
    const FailedHash failure = wait_for_failure(app);
    const std::string error = "No such file or directory (os error 2)";
    EXPECT_EQ(failure.error_line, "Error generating hash: " + error);
    EXPECT_TRUE(failed_status_ends_with(failure.status, error)) << failure.status;
    const WidgetRecordList after = app.widgets();
    EXPECT_EQ(output_text(after), "");
    EXPECT_TRUE(label_starting(after, "\u23f1 Completed in "));

    // The failed job gave its buffer back too: a real file now hashes.
    std::ofstream(file) << "abc";
    app.click(WidgetKind::Button, "MD5");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        return output_text(w) == "900150983cd24fb0d6963f7d28e17f72";
    })) << status_text(app.widgets()).value_or("");
    EXPECT_FALSE(label_starting(app.widgets(), "Error generating hash"));
}

// The texts of a job refused before any reading: the error in red and in the
// status line, no digest, no bar, the tabs free again and the buffer
// re-created (shown on the Settings screen, the last step).
void expect_refused_at_once(ProbeApp& app, const std::string& error) {
    const FailedHash failure = wait_for_failure(app);
    EXPECT_EQ(failure.error_line, "Error generating hash: " + error);
    EXPECT_TRUE(failed_status_ends_with(failure.status, error)) << failure.status;
    const WidgetRecordList after = app.widgets();
    EXPECT_EQ(output_text(after), "");
    EXPECT_FALSE(progress_bar_shown(after));
    EXPECT_FALSE(has(after, WidgetKind::Label, "\u26a0 Tab switching disabled during hashing"));
    for (const char* tab : {"Text Hash", "File Hash", "Settings"}) {
        const auto t = find_widget(after, WidgetKind::Selectable, tab);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->enabled) << tab;
    }
}

void expect_buffer_ready_again(ProbeApp& app) {
    app.click(WidgetKind::Selectable, "Settings");
    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        const auto line = find_widget(w, WidgetKind::Label, "\u2713 16 MB allocated and ready");
        return line && line->colour == kGreen && status_text(w) == "Switched to Settings mode";
    }));
}

const std::string kNotAFile = "Not a regular file or block device";

// Devices that never end, chosen in the dialog or dropped: refused at once
// instead of a job that runs forever at 0 % with the tabs locked.
TEST_F(EndToEnd, EndlessDevicesChosenOrDroppedAreRefusedAtOnce) {
    ProbeApp app(x());
    allocate_buffer(app, "16 MB", 16);
    open_file_hash_screen(app);

    choose_file(x(), app, "/dev/zero");
    app.click(WidgetKind::Button, "SHA-256");
    expect_refused_at_once(app, kNotAFile);

    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), "/dev/urandom"));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: urandom"));
    app.click(WidgetKind::Button, "MD5");
    expect_refused_at_once(app, kNotAFile);
    expect_buffer_ready_again(app);
}

// Opening a FIFO without a writer would wait for one; reading one with a
// writer would wait for it to finish. Neither happens.
TEST_F(EndToEnd, FifoWithOrWithoutAWriterIsRefusedAtOnce) {
    TempDir folder;
    const auto fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProbeApp app(x());
    allocate_buffer(app, "16 MB", 16);
    open_file_hash_screen(app);

    choose_file(x(), app, fifo);
    app.click(WidgetKind::Button, "SHA-1");
    expect_refused_at_once(app, kNotAFile);

    // A writer that holds the FIFO open (read and write, so its own open does
    // not wait either) and has put bytes in it.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), fifo));
    // The same name is shown already: wait for the drop itself, which clears
    // the error line and so moves the buttons up.
    ASSERT_TRUE(app.wait_for(
        [](const WidgetRecordList& w) { return status_text(w) == "Selected file: pipe"; }));
    app.click(WidgetKind::Button, "CRC32");
    expect_refused_at_once(app, kNotAFile);
    ::close(writer);
    expect_buffer_ready_again(app);
}

// A directory fails at open, before any progress. The dialog would walk into
// it, so it arrives the other way a file can: dropped.
TEST_F(EndToEnd, DirectoryDroppedOnTheWindowIsRefusedAtOnce) {
    TempDir folder;
    const auto directory = folder.path() / "a folder";
    std::filesystem::create_directory(directory);
    ProbeApp app(x());
    allocate_buffer(app, "16 MB", 16);
    open_file_hash_screen(app);
    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), directory));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: a folder"));

    app.click(WidgetKind::Button, "SHA-1");
    expect_refused_at_once(app, "Is a directory (os error 21)");
    expect_buffer_ready_again(app);
}

// A block device is read to its real size: the bar and the status line move
// while it runs, and the digest is the device's.
TEST_F(EndToEnd, LoopDeviceIsHashedWithRealProgress) {
    TempDir folder;
    const auto image = folder.path() / "disk.img";
    write_sparse_file(image, 256 * kBytesPerMb);
    const auto device = test_support::LoopDevice::attach(image);
    if (!device) {
        GTEST_SKIP() << test_support::kNoLoopDevice;
    }
    auto reference = std::async(std::launch::async, reference_digest,
                                std::vector<std::string>{"sha256sum"}, device->path());
    ProbeApp app(x());
    allocate_buffer(app, "16 MB", 16);
    open_file_hash_screen(app);
    choose_file(x(), app, device->path());
    app.click(WidgetKind::Button, "SHA-256");

    EXPECT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        const auto bar = std::find_if(w.begin(), w.end(), [](const WidgetRecord& r) {
            return r.kind == WidgetKind::ProgressBar;
        });
        const std::string status = status_text(w).value_or("");
        return bar != w.end() && bar->value > 0.0f && bar->value < 1.0f &&
               status.starts_with("Generating hash... ") &&
               !status.starts_with("Generating hash... 0.0%");
    })) << "no frame showed the job part way";
    const std::string expected = reference.get();
    ASSERT_TRUE(completes(app)) << status_text(app.widgets()).value_or("");
    EXPECT_EQ(output_text(app.widgets()), expected);
}

// ---- Pictures of the three screens -------------------------------------------------

// Where the pictures go: HASHGEN_SCREENSHOT_DIR, or a folder of the test's own.
class ScreenshotFolder {
  public:
    ScreenshotFolder() {
        const char* chosen = std::getenv("HASHGEN_SCREENSHOT_DIR");
        path_ = chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen) : own_.path();
        std::filesystem::create_directories(path_);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    TempDir own_;
    std::filesystem::path path_;
};

// Pixels close to the colour: antialiased text is only partly covered.
std::size_t pixels_near(const LoadedImage& image, Rgb colour, int tolerance = 40) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const auto near = [&](std::uint8_t a, std::uint8_t b) {
            return std::abs(a - b) < tolerance;
        };
        if (near(image.rgba[i], colour.r) && near(image.rgba[i + 1], colour.g) &&
            near(image.rgba[i + 2], colour.b)) {
            ++count;
        }
    }
    return count;
}

void expect_screenshot(const XvfbSession& x, ProbeApp& app, const std::filesystem::path& png,
                       Rgb colour_shown) {
    // The pointer goes to an empty corner; the picture is taken once the
    // window has redrawn without a hovered button (the dark style's
    // ButtonHovered, 66 150 250).
    constexpr Rgb kHoveredButton{66, 150, 250};
    app.move_pointer_away();
    const ScreenRect window = app.client_rect();
    std::optional<LoadedImage> image;
    EXPECT_TRUE(wait_until(
        [&] {
            image = screenshot(x, window, png) ? load_png(png) : std::nullopt;
            return image && pixels_near(*image, kHoveredButton, 12) < 20;
        },
        kWindowTimeout, 50ms))
        << "a button is still drawn hovered";
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 550);
    EXPECT_EQ(image->height, 600);
    // The coloured line reached the screen, not just the widget record.
    EXPECT_GT(pixels_near(*image, colour_shown), 20u) << png;
}

// The longest digest is read whole in the output box: wrapped onto the box's
// lines, not cut off at its right edge.
TEST_F(EndToEnd, Sha512DigestIsShownWholeInTheOutputBox) {
    const ScreenshotFolder shots;
    ProbeApp app(x());
    ASSERT_TRUE(type_into(x(), app, WidgetKind::MultilineTextBox, "input", "abc"));
    app.click(WidgetKind::Button, "SHA-512");
    const auto reference = run_command({"sh", "-c", "printf abc | sha512sum"}, {});
    const std::string digest = reference.output.substr(0, 128);
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) { return output_text(w) == digest; }));
    app.move_pointer_away();
    const ScreenRect window = app.client_rect();
    const auto png = shots.path() / "sha512-output.png";
    ASSERT_TRUE(screenshot(x(), window, png));
    const auto image = load_png(png);
    ASSERT_TRUE(image);
    const auto box = find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "output");
    ASSERT_TRUE(box);

    // Bright (text) pixels on each of the box's four text lines, and how far
    // right the first line's reach.
    const int padding = 3;
    const int line_height = (static_cast<int>(box->rect.height) - 2 * padding) / 4;
    const int left = static_cast<int>(box->rect.x);
    const int right = static_cast<int>(box->rect.x + box->rect.width);
    std::vector<int> bright(4, 0);
    int first_line_reach = left;
    for (int line = 0; line < 4; ++line) {
        const int top = static_cast<int>(box->rect.y) + padding + line * line_height;
        for (int y = top; y < top + line_height; ++y) {
            for (int px = left; px < right; ++px) {
                const std::size_t at =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                     static_cast<std::size_t>(px)) *
                    4;
                const int luma = (image->rgba[at] * 299 + image->rgba[at + 1] * 587 +
                                  image->rgba[at + 2] * 114) /
                                 1000;
                if (luma > 150) {
                    ++bright[static_cast<std::size_t>(line)];
                    if (line == 0) {
                        first_line_reach = std::max(first_line_reach, px);
                    }
                }
            }
        }
    }
    // 128 characters fill three lines of the box's width.
    EXPECT_GT(bright[0], 100) << png;
    EXPECT_GT(bright[1], 100) << png;
    EXPECT_GT(bright[2], 100) << png;
    EXPECT_EQ(bright[3], 0) << png;
    EXPECT_GT(first_line_reach, left + (right - left) * 4 / 5) << png;
    const auto status = app.close(3s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

// The pointer goes to an empty corner, and the picture is taken once the
// window has drawn without anything hovered.
std::optional<LoadedImage> picture_of(const XvfbSession& x, ProbeApp& app,
                                      const std::filesystem::path& png) {
    app.move_pointer_away();
    return screenshot(x, app.client_rect(), png) ? load_png(png) : std::nullopt;
}

// Pixels inside `rect` that differ between two pictures of the window.
std::size_t pixels_differing(const LoadedImage& a, const LoadedImage& b, const WidgetRect& rect) {
    std::size_t count = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y) {
        for (int px = static_cast<int>(rect.x); px < static_cast<int>(rect.x + rect.width); ++px) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                 static_cast<std::size_t>(px)) *
                4;
            if (a.rgba[at] != b.rgba[at] || a.rgba[at + 1] != b.rgba[at + 1] ||
                a.rgba[at + 2] != b.rgba[at + 2]) {
                ++count;
            }
        }
    }
    return count;
}

// The same number of characters, each replaced: with U+F0000 and on (which no
// font has: drawn as empty boxes) or with U+FFFD (the mark of invalid bytes).
std::string each_character_as(std::string_view text, char32_t first) {
    std::string out;
    char32_t next = first;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: not a new character
        }
        const char32_t c = first == U'\uFFFD' ? first : next++;
        if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Text in many scripts is drawn with real glyphs, from the built-in font and
// from the system's fonts (the CJK ones): pasted into the input box, it
// looks different from as many empty boxes (a character no font has) and
// from as many replacement characters (bytes taken for invalid). The pictures
// of a text in many scripts and of a Cyrillic file name, kept with the other
// screenshots, are checked the same way.
TEST_F(EndToEnd, TextInManyScriptsIsDrawnWithRealGlyphs) {
    const ScreenshotFolder shots;
    TempDir folder;
    ProbeApp app(x());
    int pasted = 0;
    const auto paste = [&](const std::string& text) {
        const auto file = folder.write("offered-" + std::to_string(++pasted) + ".txt", text);
        ASSERT_TRUE(offer_on_clipboard(x(), file, "UTF8_STRING"));
        app.click(WidgetKind::Button, "Paste");
        ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
            const auto box = find_widget_by_id(w, WidgetKind::MultilineTextBox, "input");
            return box && box->text == text;
        }));
    };
    const auto input_box = [&] {
        return find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "input");
    };
    // Pictures of the text, of as many empty boxes and of as many
    // replacement characters: the text's must differ from both in the box.
    const auto expect_real_glyphs = [&](const std::string& text, const std::filesystem::path& png) {
        paste(each_character_as(text, U'\U000F0000'));
        const auto boxes = picture_of(x(), app, folder.path() / "boxes.png");
        paste(each_character_as(text, U'\uFFFD'));
        const auto replacements = picture_of(x(), app, folder.path() / "replacements.png");
        paste(text);
        const auto glyphs = picture_of(x(), app, png);
        const auto box = input_box();
        ASSERT_TRUE(boxes && replacements && glyphs && box);
        EXPECT_GT(pixels_differing(*boxes, *glyphs, box->rect), 20u) << "empty boxes: " << text;
        EXPECT_GT(pixels_differing(*replacements, *glyphs, box->rect), 20u)
            << "replacement characters: " << text;
    };

    for (const std::string sample : {
             "\u4E16\u754C",                          // 世界, a system font
             "\u041F\u0440\u0438\u0432\u0435\u0442",  // Привет
             "\u03B1\u03B2\u03B3",                    // αβγ
             "\U0001F600",                            // an emoji
         }) {
        expect_real_glyphs(sample, folder.path() / "glyphs.png");
    }
    expect_real_glyphs(
        "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! "
        "\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5 \u03BA\u03CC\u03C3\u03BC\u03B5! "
        "\u4F60\u597D\uFF0C\u4E16\u754C\uFF01 \u3053\u3093\u306B\u3061\u306F "
        "\U0001F600 \u2192 \u20AC \u201Cquoted\u201D \u2013 \u00E9\u00E8\u00EA",
        shots.path() / "text-in-many-scripts.png");

    // The file name: dropped first as empty boxes of its length, then as
    // itself; the "Selected:" line differs.
    const std::string name = "\u041E\u0442\u0447\u0451\u0442 \u0437\u0430 2026.txt";
    const auto boxes_file = folder.write(each_character_as(name, U'\U000F0000'), "abc");
    const auto file = folder.write(name, "abc");
    allocate_buffer(app, "64 MB", 64);
    open_file_hash_screen(app);
    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), boxes_file));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + boxes_file.filename().string()));
    const auto boxes = picture_of(x(), app, folder.path() / "name-boxes.png");
    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), file));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + name));
    const auto glyphs = picture_of(x(), app, shots.path() / "cyrillic-file-name.png");
    const auto label = find_widget(app.widgets(), WidgetKind::Label, "Selected: " + name);
    ASSERT_TRUE(boxes && glyphs && label);
    EXPECT_GT(pixels_differing(*boxes, *glyphs, label->rect), 20u);
    const auto status = app.close(3s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

// What OCR in `language` reads in the label's rectangle of the picture: the
// line cut out, made dark on light and four times as large (a 14 px line is
// too small for it as it is), made black and white when `binarise`, and
// given a white margin when `white_margin` (the line on a text box: negated,
// the box is grey, and tesseract, as its documentation advises, wants a white
// margin then; without, it reads Thai's U+0E14 in a box as U+0E16).
std::string read_label(const std::filesystem::path& picture, const WidgetRect& rect,
                       const std::string& language, bool binarise,
                       const std::filesystem::path& folder, bool white_margin = false) {
    const auto line = folder / ("line-" + language + ".png");
    const std::string crop = std::to_string(static_cast<int>(rect.width) + 4) + "x" +
                             std::to_string(static_cast<int>(rect.height) + 4) + "+" +
                             std::to_string(static_cast<int>(rect.x) - 2) + "+" +
                             std::to_string(static_cast<int>(rect.y) - 2);
    std::vector<std::string> convert = {
        "convert",     picture.string(), "-crop",   crop,      "+repage",
        "-colorspace", "Gray",           "-negate", "-resize", "400%"};
    if (binarise) {
        convert.insert(convert.end(), {"-threshold", "60%"});
    }
    if (white_margin) {
        convert.insert(convert.end(), {"-bordercolor", "white", "-border", "10"});
    }
    convert.push_back(line.string());
    const CommandResult cut = run_command(convert, {"PATH=/usr/bin:/bin"});
    if (!cut.status.exited || cut.status.code != 0) {
        return "(convert failed)";
    }
    const CommandResult read =
        run_command({"tesseract", line.string(), "-", "-l", language, "--psm", "7"},
                    {"PATH=/usr/bin:/bin", "OMP_THREAD_LIMIT=1"}, std::chrono::minutes(1));
    return read.status.exited && read.status.code == 0 ? read.output : "(tesseract failed)";
}

// A file named in a script that joins, combines or runs right to left is
// shown as its readers write it: dropped on the window, its name on the
// "Selected:" line is read back by OCR in that language as the same words.
// An emoji in a name is drawn in colour.
// Pixels inside `rect` far from grey (the program's own colours are greys).
std::size_t coloured_pixels(const LoadedImage& picture, const WidgetRect& rect) {
    std::size_t coloured = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y) {
        for (int px = static_cast<int>(rect.x); px < static_cast<int>(rect.x + rect.width); ++px) {
            const std::uint8_t* p =
                &picture
                     .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(px)) *
                           4];
            coloured += std::abs(p[0] - p[1]) > 60 || std::abs(p[1] - p[2]) > 60;
        }
    }
    return coloured;
}

// A line in each script that joins, combines or runs right to left, with
// the words OCR is to read in it, in the order it reads them.
struct ScriptSample {
    std::string name;
    std::string language;  // tesseract's
    std::vector<std::string> words;
    // Black and white reads the Latin word at the end of the mixed line
    // (grey, OCR takes "abc" for "6", also in Pango's picture of the
    // line), but blurs the joined scripts.
    bool binarise = false;
};

std::vector<ScriptSample> script_samples() {
    return {
        {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
         "ara",
         {"\u0645\u0631\u062D\u0628\u0627", "\u0628\u0627\u0644\u0639\u0627\u0644\u0645"}},
        {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
         "heb",
         {"\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD"}},
        {"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E",
         "hin",
         {"\u0928\u092E\u0938\u094D\u0924\u0947", "\u0926\u0941\u0928\u093F\u092F\u093E"}},
        {"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01",
         "tha",
         {"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"}},
        // Drawn "SHA-256: 123 <the Hebrew word> abc": the number joins the
        // Hebrew run it follows. OCR gives the runs in the order they are
        // drawn, as it does for the same line drawn by Pango.
        {"SHA-256: \u05E9\u05DC\u05D5\u05DD 123 abc",
         "eng+heb",
         {"SHA-256:", "123", "\u05E9\u05DC\u05D5\u05DD", "abc"},
         true},
    };
}

TEST_F(EndToEnd, FileNamesInEveryScriptAreReadBackFromTheWindow) {
    const std::vector<ScriptSample> samples = script_samples();
    const ScreenshotFolder shots;
    TempDir folder;
    ProbeApp app(x());
    allocate_buffer(app, "64 MB", 64);
    open_file_hash_screen(app);
    for (const ScriptSample& sample : samples) {
        // The name alone on the line, so that OCR reads one language.
        const auto file = folder.write(sample.name, "abc");
        ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), file));
        ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + sample.name)) << sample.name;
        const auto png = shots.path() / ("file-name-" + sample.language + ".png");
        ASSERT_TRUE(picture_of(x(), app, png));
        const auto label =
            find_widget(app.widgets(), WidgetKind::Label, "Selected: " + sample.name);
        ASSERT_TRUE(label);
        // "Selected: " is Latin: OCR reads the name after it.
        const std::string read =
            read_label(png, label->rect, sample.language, sample.binarise, shots.path());
        std::size_t from = 0;
        for (const std::string& word : sample.words) {
            const std::size_t at = read.find(word, from);
            EXPECT_NE(at, std::string::npos)
                << "\"" << word << "\" of \"" << sample.name << "\" not read in order in \"" << read
                << "\" (" << png << ")";
            if (at != std::string::npos) {
                from = at + word.size();
            }
        }
    }

    // An emoji in a name is drawn in colour (the label's text is white).
    const std::string smile = "smile \U0001F600";
    ASSERT_TRUE(drop_file_on_window(x().display(), app.window(), folder.write(smile, "abc")));
    ASSERT_TRUE(shows(app, WidgetKind::Label, "Selected: " + smile));
    const auto png = shots.path() / "file-name-emoji.png";
    const auto picture = picture_of(x(), app, png);
    const auto label = find_widget(app.widgets(), WidgetKind::Label, "Selected: " + smile);
    ASSERT_TRUE(picture && label);
    EXPECT_GT(coloured_pixels(*picture, label->rect), 30u) << png;

    const auto status = app.close(3s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

// The same lines pasted into Input (Ctrl+V) are drawn as their readers
// write them there too: OCR reads the words back from the box, and their
// SHA-256 is the digest of exactly the pasted bytes. An emoji is drawn in
// colour. The Right arrow steps through a mixed line one character at a
// time, whatever the order it is drawn in.
TEST_F(EndToEnd, TextInEveryScriptPastedIntoInputIsReadBackFromTheWindow) {
    const ScreenshotFolder shots;
    TempDir folder;
    ProbeApp app(x());
    const auto input = [&] {
        return find_widget_by_id(app.widgets(), WidgetKind::MultilineTextBox, "input");
    };
    ASSERT_TRUE(input());
    const ScreenRect window = app.client_rect();
    // Clicked into, then all it holds replaced by the text through Ctrl+V.
    int pasted = 0;
    const auto paste = [&](const std::string& text) {
        click_at(x(), window.x + static_cast<int>(input()->rect.x + input()->rect.width / 2),
                 window.y + static_cast<int>(input()->rect.y + input()->rect.height / 2));
        const auto file = folder.write("pasted-" + std::to_string(++pasted) + ".txt", text);
        return app.wait_for([](const WidgetRecordList& w) {
            const auto box = find_widget_by_id(w, WidgetKind::MultilineTextBox, "input");
            return box && box->focused;
        }) && offer_on_clipboard(x(), file, "UTF8_STRING") &&
               (app.press_key("ctrl+a"), app.press_key("ctrl+v"),
                app.wait_for([&](const WidgetRecordList& w) {
                    const auto box = find_widget_by_id(w, WidgetKind::MultilineTextBox, "input");
                    return box && box->text == text;
                }));
    };
    for (const ScriptSample& sample : script_samples()) {
        ASSERT_TRUE(paste(sample.name)) << sample.name;
        // Escape lets the box go: no caret beside the words (OCR takes "c|"
        // for "d").
        app.press_key("Escape");
        const auto png = shots.path() / ("input-" + sample.language + ".png");
        ASSERT_TRUE(picture_of(x(), app, png));
        const auto box = input();
        ASSERT_TRUE(box);
        ASSERT_EQ(box->lines.size(), 1u) << sample.name;
        const std::string read = read_label(png, box->lines[0].rect, sample.language,
                                            sample.binarise, shots.path(), true);
        std::size_t from = 0;
        for (const std::string& word : sample.words) {
            const std::size_t at = read.find(word, from);
            EXPECT_NE(at, std::string::npos)
                << "\"" << word << "\" of \"" << sample.name << "\" not read in order in \"" << read
                << "\" (" << png << ")";
            if (at != std::string::npos) {
                from = at + word.size();
            }
        }
        // The digest of the field is that of the bytes pasted.
        const auto file = folder.write("expected.txt", sample.name);
        const CommandResult sum = run_command({"sha256sum", file.string()}, {"PATH=/usr/bin:/bin"});
        ASSERT_GE(sum.output.size(), 64u);
        app.click(WidgetKind::Button, "SHA-256");
        EXPECT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
            return output_text(w) == sum.output.substr(0, 64);
        })) << sample.name
            << ": " << output_text(app.widgets()).value_or("");
        EXPECT_EQ(input()->text, sample.name);
    }

    // The mixed line, from its start: each Right is the next character.
    const std::string mixed = script_samples().back().name;
    ASSERT_TRUE(paste(mixed));
    app.press_key("ctrl+Home");
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        const auto box = find_widget_by_id(w, WidgetKind::MultilineTextBox, "input");
        return box && box->caret == 0;
    }));
    const auto characters = static_cast<int>(std::count_if(mixed.begin(), mixed.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    for (int step = 1; step <= characters; ++step) {
        app.press_key("Right");
        ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) {
            const auto box = find_widget_by_id(w, WidgetKind::MultilineTextBox, "input");
            return box && box->caret == step;
        })) << "step "
            << step << ": caret at " << input()->caret;
    }
    app.press_key("Right");  // at the end it stays
    EXPECT_EQ(input()->caret, characters);

    // An emoji, in colour (the box's text is white).
    ASSERT_TRUE(paste("smile \U0001F600"));
    const auto png = shots.path() / "input-emoji.png";
    const auto picture = picture_of(x(), app, png);
    const auto box = input();
    ASSERT_TRUE(picture && box && !box->lines.empty());
    EXPECT_GT(coloured_pixels(*picture, box->lines[0].rect), 30u) << png;

    const auto status = app.close(3s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

TEST_F(EndToEnd, ScreenshotsOfTheThreeScreens) {
    const ScreenshotFolder shots;
    TempDir folder;
    const auto file = folder.path() / "disk-image.iso";
    write_sparse_file(file, std::uint64_t{4} << 30);
    ProbeApp app(x());

    // Text Hash: "abc" hashed with SHA-256 and compared.
    ASSERT_TRUE(type_into(x(), app, WidgetKind::MultilineTextBox, "input", "abc"));
    app.click(WidgetKind::Button, "SHA-256");
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    ASSERT_TRUE(app.wait_for([&](const WidgetRecordList& w) { return output_text(w) == digest; }));
    ASSERT_TRUE(type_into(x(), app, WidgetKind::TextBox, "expected", digest));
    app.click(WidgetKind::Button, "Compare");
    ASSERT_TRUE(shows(app, WidgetKind::Label, "\u2713 MATCH - Hashes are identical!"));
    expect_screenshot(x(), app, shots.path() / "text-hash.png", kGreen);

    // Settings with a buffer ready.
    allocate_buffer(app, "64 MB", 64);
    expect_screenshot(x(), app, shots.path() / "settings.png", kGreen);

    // File Hash while a job runs, its bar a good way along.
    open_file_hash_screen(app);
    choose_file(x(), app, file);
    app.click(WidgetKind::Button, "SHA-256");
    ASSERT_TRUE(app.wait_for([](const WidgetRecordList& w) {
        const auto bar = std::find_if(w.begin(), w.end(), [](const WidgetRecord& r) {
            return r.kind == WidgetKind::ProgressBar;
        });
        return bar != w.end() && bar->value >= 0.3f;
    }));
    expect_screenshot(x(), app, shots.path() / "file-hash.png", kYellow);
    const auto status = app.close(3s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace hashgen::test_support
