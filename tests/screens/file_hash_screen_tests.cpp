/*
 * Drives the File Hash screen through HeadlessUi, which draws frames without a window, records
 * each widget as a WidgetRecord, and supplies a fake file dialog, a clock moved by advance, and a
 * slot for a dropped file. The layout tests check row order, spacing and the positions of the
 * selection, timing and progress rows. A table of situations is reduced to a Shown summary pulled
 * from the widget records and compared whole. Jobs either run for real on a written file until
 * run_until_job_ends, or come from start_fake_file_hash, whose progress and result channels the
 * test sends into. The screen sees what was sent only in a later frame. The last tests pin how
 * progress_fill turns a percent into the bar's fraction and overlay text.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "screens/progress_fill.hpp"
#include "support/expected_widgets.hpp"
#include "support/fake_jobs.hpp"
#include "support/headless_ui.hpp"
#include "support/temp_dir.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using test_support::ExpectedWidget;
using test_support::HeadlessUi;
using test_support::TempDir;

// These are the standard SHA-256 and MD5 digests of "hello world" with no trailing newline, so
// files written with this text must hold exactly these bytes.
constexpr const char* kHelloWorld = "hello world";
constexpr const char* kHelloWorldSha256 =
    "b94d27b9934d3e08a52e52d7da7dabfac484efe37a5380ee9088f7ace2efcde9";
constexpr const char* kHelloWorldMd5 = "5eb63bbbe01eeed093cb22bb8f5acdc3";
constexpr const char* kNoBufferText =
    "No memory buffer allocated. Go to Settings to allocate memory first.";

// Returns the first matching label in frame order, or nullptr when none starts with the prefix.
const WidgetRecord* label_starting_with(const HeadlessUi& ui, std::string_view prefix) {
    for (const WidgetRecord* label : ui.find_all(WidgetKind::Label)) {
        if (label->text.starts_with(prefix)) {
            return label;
        }
    }
    return nullptr;
}

// What the File Hash screen shows in the last frame.
struct Shown {
    // Each field is filled only when its widget is found in the frame, so a default value means
    // the row was not drawn.
    std::string selection{};
    // Optionals tell "no such row" apart from a row with empty text.
    std::optional<std::string> error{};
    std::optional<std::string> timing{};
    std::optional<Rgb> timing_colour{};
    std::string output{};
    std::string status{};
    std::optional<float> bar_fraction{};
    std::optional<std::string> bar_text{};
};

// Reads the rows by position. The selection is the widget right after the "Select File" button,
// and the error is the one after that, counted only if it is red. The status is the widget after
// the "Status:" label. The bounds checks keep a button or label at the end of the list from
// reading past it. If several progress bars were drawn, the last one wins.
Shown shown(const HeadlessUi& ui) {
    Shown seen;
    const WidgetRecordList& widgets = ui.widgets();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const WidgetRecord& widget = widgets[i];
        if (widget.kind == WidgetKind::Button && widget.text == "Select File" &&
            i + 1 < widgets.size()) {
            seen.selection = widgets[i + 1].text;
            if (i + 2 < widgets.size() && widgets[i + 2].colour == kRed) {
                seen.error = widgets[i + 2].text;
            }
        }
        if (widget.kind == WidgetKind::Label && widget.text == "Status:" &&
            i + 1 < widgets.size()) {
            seen.status = widgets[i + 1].text;
        }
        if (widget.kind == WidgetKind::ProgressBar) {
            seen.bar_fraction = widget.value;
            seen.bar_text = widget.text;
        }
    }
    if (const WidgetRecord* timing = label_starting_with(ui, "⏱")) {
        seen.timing = timing->text;
        seen.timing_colour = timing->colour;
    }
    if (const WidgetRecord* output = ui.find_text_box("output")) {
        seen.output = output->text;
    }
    return seen;
}

// SetUp clicks the File Hash tab and draws one more frame, so the screen's own widgets exist
// before any test looks them up.
class FileHashScreen : public ::testing::Test {
  public:
    // A small buffer keeps the tests quick; it comes back at the same size.
    void give_buffer() {
        // std::get throws if create_work_buffer returned an error instead of a buffer. The
        // recorded size is set to match the 1 MB actually made.
        ui_.state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
        ui_.state.allocated_buffer_mb = 1;
    }

    void choose(const std::filesystem::path& path) {
        // The next dialog opened returns this queued path; with nothing queued the dialog counts
        // as cancelled, as in the cancel test.
        ui_.file_dialog.answers.push_back(path);
        // An ASSERT in a void helper only returns from the helper, so callers that go on must
        // check HasFatalFailure.
        ASSERT_TRUE(ui_.click("Select File", WidgetKind::Button));
    }

    void press(const char* algorithm) { ASSERT_TRUE(ui_.click(algorithm, WidgetKind::Button)); }

    // Runs frames until the job's result has been taken in; the last frame is
    // the one that handled it.
    void wait_for_result() {
        // Fails the test when the job never reports an end, instead of hanging.
        ASSERT_TRUE(ui_.run_until_job_ends()) << "the file hash did not finish";
    }

  protected:
    void SetUp() override {
        // An empty path means the temporary folder could not be made, and the files written later
        // would fail.
        ASSERT_FALSE(temp_.path().empty());
        ASSERT_TRUE(ui_.click("File Hash", WidgetKind::Selectable));
        ui_.frame();
    }

    TempDir temp_;
    HeadlessUi ui_;
};

// --- layout -------------------------------------------------------------

float bottom(const WidgetRecord& widget) {
    // The lower edge, used to check that one widget starts below another.
    return widget.rect.y + widget.rect.height;
}

TEST_F(FileHashScreen, StacksItsRowsInOrderWithTheirSpaces) {
    // Setting an error and a duration makes the error line and the green timing label appear in
    // the layout.
    ui_.state.error_message = "Error generating hash: gone";
    ui_.state.last_hash_duration = 1500ms;
    ui_.frame();
    // Rows give the kind and text, then optionally the colour, whether the widget continues the
    // previous row, and the size of a space.
    test_support::expect_sequence(test_support::screen_widgets(ui_.widgets()),
                                  {
                                      {WidgetKind::Label, "File Input:"},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Button, "Select File"},
                                      {WidgetKind::Label, "No file selected", {}, true},
                                      {WidgetKind::Label, "Error generating hash: gone", kRed},
                                      {WidgetKind::Space, "", {}, false, 10.0f},
                                      {WidgetKind::Separator, ""},
                                      {WidgetKind::Label, "Hash Types: "},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Button, "SHA-256"},
                                      {WidgetKind::Button, "MD5", {}, true},
                                      {WidgetKind::Button, "SHA-1", {}, true},
                                      {WidgetKind::Button, "SHA-512", {}, true},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Button, "CRC32"},
                                      {WidgetKind::Button, "BLAKE2", {}, true},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Button, "SHA-224"},
                                      {WidgetKind::Button, "SHA-384", {}, true},
                                      {WidgetKind::Button, "SHA3-256", {}, true},
                                      {WidgetKind::Button, "SHA3-512", {}, true},
                                      {WidgetKind::Separator, ""},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Label, "Output"},
                                      {WidgetKind::Space, "", {}, true, 20.0f},
                                      {WidgetKind::Label, "⏱ Completed in 1.500s", kGreen, true},
                                      {WidgetKind::MultilineTextBox, "", {}, false, 4.0f},
                                      {WidgetKind::Button, "Copy", {}, true},
                                      {WidgetKind::Space, "", {}, false, 10.0f},
                                      {WidgetKind::Separator, ""},
                                      {WidgetKind::Label, "Compare Hash:"},
                                      {WidgetKind::Space, "", {}, false, 5.0f},
                                      {WidgetKind::Label, "Expected:"},
                                      {WidgetKind::TextBox, "", {}, true},
                                      {WidgetKind::Button, "Compare", {}, true},
                                  });
    // Each space widens ImGui's own item gap by its height (or width); a
    // separator takes no height of its own.
    test_support::expect_spaces_take_their_size(ui_.widgets());

    const WidgetRecord& select = ui_.must_find("Select File", WidgetKind::Button);
    const WidgetRecord& selection = ui_.must_find("No file selected", WidgetKind::Label);
    const WidgetRecord& header = ui_.must_find("Output", WidgetKind::Label);
    const WidgetRecord& timing = ui_.must_find("⏱ Completed in 1.500s", WidgetKind::Label);
    // The timing label sits on the header's row; the output box starts on the
    // next row, under the header.
    EXPECT_FLOAT_EQ(timing.rect.y, header.rect.y);
    // The output box must start below the header's lower edge even though the timing label shares
    // the header's row.
    EXPECT_GT(ui_.must_find_text_box("output").rect.y, bottom(header));
    // The selection label sits on the button's row.
    EXPECT_GT(selection.rect.x, select.rect.x);
    // Further right and starting above the button's bottom means the label shares the button's
    // row.
    EXPECT_LT(selection.rect.y, bottom(select));
}

TEST_F(FileHashScreen, WithoutTimingLabelTheOutputBoxStillStartsBelowTheHeader) {
    ui_.frame();
    const WidgetRecord& header = ui_.must_find("Output", WidgetKind::Label);
    const WidgetRecord& box = ui_.must_find_text_box("output");
    // Both references point into the same widget list, so a difference of 1 means nothing was
    // recorded between the header and the box.
    EXPECT_EQ(&box - &header, 1) << "the output box follows the header at once";
    EXPECT_EQ(box.kind, WidgetKind::MultilineTextBox);
    EXPECT_FALSE(box.same_line);
    EXPECT_GT(box.rect.y, bottom(header));
    EXPECT_EQ(label_starting_with(ui_, "⏱"), nullptr);
}

TEST_F(FileHashScreen, ProgressBarSpansTheWidthFiveUnderTheStatusLine) {
    // A fake job with one progress message of 25 percent, taken in by the next frame.
    test_support::FakeFileHash job = test_support::start_fake_file_hash(ui_.state, ui_.now);
    ASSERT_TRUE(job.progress.send({25.0f}));
    ui_.frame();
    const WidgetRecord& status = ui_.must_find("Generating hash... 25.0% (0ms)", WidgetKind::Label);
    const WidgetRecord& bar = ui_.must_find_nth(WidgetKind::ProgressBar, 0);
    // The bar is the frame's last widget, after the status line and a space.
    test_support::expect_sequence(
        test_support::widgets_at(ui_.widgets(), ui_.widgets().size() - 3, 3),
        {{WidgetKind::Label, "Generating hash... 25.0% (0ms)", {}, true},
         {WidgetKind::Space, "", {}, false, 5.0f},
         {WidgetKind::ProgressBar, "25%"}});
    const ImGuiStyle& style = ImGui::GetStyle();
    // The gap from the status line to the bar is ImGui's item spacing plus the 5-unit space. The
    // width check implies a 550-wide window with padding on both sides.
    EXPECT_FLOAT_EQ(bar.rect.y - bottom(status), style.ItemSpacing.y + 5.0f);
    EXPECT_FLOAT_EQ(bar.rect.x, style.WindowPadding.x);
    EXPECT_FLOAT_EQ(bar.rect.width, 550.0f - 2.0f * style.WindowPadding.x);
}

// --- what the screen shows, situation by situation ------------------------

struct Situation {
    // The name also names the generated test.
    const char* name;
    // Drives the fixture and headless UI into the situation; it may use the temporary folder for
    // files.
    std::function<void(FileHashScreen&, HeadlessUi&, TempDir&)> reach;
    Shown expected;
};
// Lets googletest print a situation by its name instead of dumping its bytes.
void PrintTo(const Situation& situation, std::ostream* out) {
    *out << situation.name;
}

// Combines the fixture with a parameter, so each situation starts from the fixture's SetUp.
class FileHashSituations : public FileHashScreen, public ::testing::WithParamInterface<Situation> {
  public:
    void reach() { GetParam().reach(*this, ui_, temp_); }
};

TEST_P(FileHashSituations, ShowsTheRowsOfTheSituation) {
    reach();
    // A failed ASSERT inside reach only leaves the lambda or helper, so the test stops here rather
    // than checking a screen it never reached.
    if (HasFatalFailure()) {
        return;
    }
    const Shown seen = shown(ui_);
    const Shown& want = GetParam().expected;
    EXPECT_EQ(seen.selection, want.selection);
    EXPECT_EQ(seen.error, want.error);
    EXPECT_EQ(seen.timing, want.timing);
    EXPECT_EQ(seen.timing_colour, want.timing_colour);
    EXPECT_EQ(seen.output, want.output);
    EXPECT_EQ(seen.status, want.status);
    EXPECT_EQ(seen.bar_text, want.bar_text);
    // Floats are compared with a tolerance only when both sides have a bar; otherwise only the
    // bar's presence must agree.
    if (want.bar_fraction && seen.bar_fraction) {
        EXPECT_NEAR(*seen.bar_fraction, *want.bar_fraction, 1e-6f);
    } else {
        EXPECT_EQ(seen.bar_fraction.has_value(), want.bar_fraction.has_value());
    }
}

// A job on a small file, started with SHA-256 after "previous" was shown;
// the worker's result is only taken in by a later frame.
void start_job(FileHashScreen& screen, HeadlessUi& ui, const std::filesystem::path& file) {
    // Starts a job on a written file and returns while the job's result is still unread. The next
    // frame shows the first frame of the job with "previous" still as the output.
    screen.give_buffer();
    screen.choose(file);
    ui.state.output_text = "previous";
    screen.press("SHA-256");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileHashSituations,
    ::testing::Values(
        Situation{"just_switched",
                  [](FileHashScreen&, HeadlessUi&, TempDir&) {},
                  {.selection = "No file selected", .status = "Switched to File Hash mode"}},
        Situation{"file_chosen",
                  [](FileHashScreen& screen, HeadlessUi&, TempDir& dir) {
                      // The file is never written; choosing only records the path and shows its
                      // name.
                      screen.choose(dir.path() / "big.iso");
                  },
                  {.selection = "Selected: big.iso", .status = "Selected file: big.iso"}},
        Situation{"file_chosen_after_a_job_keeps_the_green_label",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir& dir) {
                      // The expected output is empty, so choosing a file clears the last digest,
                      // while the green label with the last duration stays.
                      ui.state.last_hash_duration = 2042ms;
                      ui.state.output_text = "digest of the last job";
                      screen.choose(dir.path() / "next.bin");
                  },
                  {.selection = "Selected: next.bin",
                   .timing = "⏱ Completed in 2.042s",
                   .timing_colour = kGreen,
                   .status = "Selected file: next.bin"}},
        Situation{"pressed_without_a_file",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir&) {
                      screen.give_buffer();
                      ui.state.output_text = "kept";
                      screen.press("SHA-256");
                      // The press happens while the buttons are drawn, after the error row above
                      // them, so the error appears only in the next frame.
                      ui.frame();  // the error line is drawn above the buttons
                  },
                  {.selection = "No file selected",
                   .error = "No file selected",
                   .output = "kept",
                   .status = "Hash generation failed"}},
        Situation{"pressed_without_a_buffer",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir& dir) {
                      // write creates the file in the temporary folder and returns its path.
                      screen.choose(dir.write("a.txt", kHelloWorld));
                      ui.state.output_text = "kept";
                      screen.press("MD5");
                      ui.frame();
                  },
                  {.selection = "Selected: a.txt",
                   .error = kNoBufferText,
                   .output = "kept",
                   .status = "Hash generation failed - no buffer allocated"}},
        Situation{"first_frame_of_a_job",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir& dir) {
                      // In the job's first frame the timer reads "0s" in yellow and the bar is at
                      // 0, while the old output is still shown.
                      start_job(screen, ui, dir.write("held.bin", kHelloWorld));
                  },
                  {.selection = "Selected: held.bin",
                   .timing = "⏱ 0s",
                   .timing_colour = kYellow,
                   .output = "previous",
                   .status = "Generating SHA-256 hash... 0%",
                   .bar_fraction = 0.0f,
                   .bar_text = "0%"}},
        Situation{"job_running",
                  [](FileHashScreen&, HeadlessUi& ui, TempDir&) {
                      test_support::FakeFileHash job =
                          test_support::start_fake_file_hash(ui.state, ui.now);
                      // Progress is sent 2.5 s after the start. The status keeps that time and
                      // rounds 42.46 to 42.5, the bar text truncates it to 42%, and the timing
                      // label keeps running to 3.5 s.
                      ui.advance(2500ms);
                      ASSERT_TRUE(job.progress.send({42.46f}));
                      ui.frame();
                      ui.advance(1s);  // the running time moves on without progress
                      ui.frame();
                  },
                  {.selection = "No file selected",
                   .timing = "⏱ 3.500s",
                   .timing_colour = kYellow,
                   .status = "Generating hash... 42.5% (2.500s)",
                   .bar_fraction = 0.4246f,
                   .bar_text = "42%"}},
        Situation{"progress_above_one_hundred",
                  [](FileHashScreen&, HeadlessUi& ui, TempDir&) {
                      test_support::FakeFileHash job =
                          test_support::start_fake_file_hash(ui.state, ui.now);
                      // The status shows the raw 150.0%, while the bar's fraction and text are
                      // clamped to 1.0 and 100%.
                      ASSERT_TRUE(job.progress.send({150.0f}));
                      ui.frame();
                  },
                  {.selection = "No file selected",
                   .timing = "⏱ 0ms",
                   .timing_colour = kYellow,
                   .status = "Generating hash... 150.0% (0ms)",
                   .bar_fraction = 1.0f,
                   .bar_text = "100%"}},
        Situation{"job_succeeded",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir& dir) {
                      screen.give_buffer();
                      screen.choose(dir.write("hello.txt", kHelloWorld));
                      screen.press("SHA-256");
                      // The clock moves 1234 ms before the result is taken in, so the reported
                      // duration is exactly 1.234s on the fake clock.
                      ui.advance(1234ms);
                      screen.wait_for_result();
                  },
                  {.selection = "Selected: hello.txt",
                   .timing = "⏱ Completed in 1.234s",
                   .timing_colour = kGreen,
                   .output = kHelloWorldSha256,
                   .status = "Hash generation completed in 1.234s"}},
        Situation{"job_failed",
                  [](FileHashScreen& screen, HeadlessUi& ui, TempDir& dir) {
                      screen.give_buffer();
                      const std::filesystem::path gone = dir.write("gone.txt", kHelloWorld);
                      screen.choose(gone);
                      // The file is removed after being chosen, so reading it fails with the
                      // system's "No such file or directory". The output then ends empty, unlike
                      // the refused presses above, which keep it.
                      std::filesystem::remove(gone);
                      ui.state.output_text = "previous";
                      screen.press("MD5");
                      ui.advance(5ms);
                      screen.wait_for_result();
                  },
                  {.selection = "Selected: gone.txt",
                   .error = "Error generating hash: No such file or directory (os error 2)",
                   .timing = "⏱ Completed in 5ms",
                   .timing_colour = kGreen,
                   .status = "Hash generation failed after 5ms - No such file or directory (os "
                             "error 2)"}}),
    [](const ::testing::TestParamInfo<Situation>& param_info) {
        // Test names come from the situation names, which is why they contain only letters and
        // underscores.
        return std::string(param_info.param.name);
    });

// --- file selection ---------------------------------------------------------

// The test plays the worker of the first file: a file's reading cannot be
// held open-ended any more (a pipe is refused), and the worker owns a copy of
// its path from the start.
TEST_F(FileHashScreen, ChoosingAFileWhileAJobRunsLeavesTheJobOnItsOwnPath) {
    // This path is never written; the fake job below takes its place.
    choose(temp_.path() / "first.bin");
    ui_.state.output_text = "previous";
    // start_fake_file_hash puts the state into a running job whose progress and result this test
    // sends by hand.
    test_support::FakeFileHash job = test_support::start_fake_file_hash(ui_.state, ui_.now);
    ASSERT_TRUE(job.progress.send({0.0f}));
    ui_.frame();
    ASSERT_TRUE(ui_.state.status_message.starts_with("Generating hash..."));
    ui_.state.compare_result = true;
    ui_.state.expected_hash = "expected";

    // One more frame, so the buttons are drawn in their running-job state before they are checked.
    ui_.frame();
    const WidgetRecord* select = ui_.find("Select File", WidgetKind::Button);
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->enabled);
    // While a job runs, a file can still be chosen but the hash buttons are disabled.
    EXPECT_FALSE(ui_.must_find("SHA-256", WidgetKind::Button).enabled);

    choose(temp_.path() / "newer.txt");
    // The count covers both choose calls, so the second choice really went through the dialog.
    EXPECT_EQ(ui_.file_dialog.opened, 2);
    Shown seen = shown(ui_);
    EXPECT_EQ(seen.selection, "Selected: newer.txt");
    EXPECT_EQ(seen.status, "Selected file: newer.txt");
    // Choosing clears the output while the job keeps running, with the bar at 0% and the yellow
    // timer, and leaves the compare fields alone.
    EXPECT_EQ(seen.output, "");
    EXPECT_EQ(seen.bar_text, "0%");
    EXPECT_EQ(seen.timing_colour, kYellow);
    EXPECT_TRUE(ui_.state.is_hashing);
    EXPECT_EQ(ui_.state.compare_result, true);
    EXPECT_EQ(ui_.state.expected_hash, "expected");

    // The first file's digest arrives.
    ASSERT_TRUE(job.result.send(HashSucceeded{kHelloWorldSha256}));
    ui_.frame();
    seen = shown(ui_);
    EXPECT_EQ(seen.output, kHelloWorldSha256);
    EXPECT_EQ(seen.selection, "Selected: newer.txt");
    EXPECT_EQ(seen.status, "Hash generation completed in 0ms");
    EXPECT_FALSE(seen.error.has_value());
    EXPECT_FALSE(seen.bar_text.has_value());
    EXPECT_EQ(ui_.state.selected_file, temp_.path() / "newer.txt");
}

TEST_F(FileHashScreen, CancellingTheDialogChangesNothing) {
    choose(temp_.path() / "kept.bin");
    ui_.state.output_text = "digest";
    ui_.state.error_message = "Error generating hash: earlier";
    ui_.state.status_message = "earlier status";
    ui_.state.last_hash_duration = 250ms;

    // No answer was queued, so the dialog counts as cancelled; the dialog count still rises to 2.
    ASSERT_TRUE(ui_.click("Select File", WidgetKind::Button));  // nothing queued: cancel
    EXPECT_EQ(ui_.file_dialog.opened, 2);
    const Shown seen = shown(ui_);
    EXPECT_EQ(seen.selection, "Selected: kept.bin");
    EXPECT_EQ(seen.output, "digest");
    EXPECT_EQ(seen.error, "Error generating hash: earlier");
    EXPECT_EQ(seen.status, "earlier status");
    EXPECT_EQ(seen.timing, "⏱ Completed in 250ms");
    EXPECT_EQ(ui_.state.selected_file, temp_.path() / "kept.bin");
}

TEST_F(FileHashScreen, NameThatIsNotUtf8IsShownReplacedAndHashedFromItsRealPath) {
    give_buffer();
    // The bytes 0xFF and 0xFE are not valid UTF-8. Each shows as U+FFFD, encoded as EF BF BD,
    // while the MD5 below proves the file was read through its real path.
    const std::filesystem::path file = temp_.write("bad\xff\xfe.bin", kHelloWorld);
    choose(file);
    Shown seen = shown(ui_);
    EXPECT_EQ(seen.selection, "Selected: bad\xef\xbf\xbd\xef\xbf\xbd.bin");
    EXPECT_EQ(seen.status, "Selected file: bad\xef\xbf\xbd\xef\xbf\xbd.bin");

    press("MD5");
    wait_for_result();
    seen = shown(ui_);
    EXPECT_EQ(seen.output, kHelloWorldMd5);
    EXPECT_FALSE(seen.error.has_value());
}

TEST_F(FileHashScreen, DroppedFileIsSelectedLikeAChosenOneInTheSameFrame) {
    ui_.state.output_text = "old digest";
    ui_.state.error_message = "old error";
    // A dropped file is taken in during the same frame as a dialog choice would be, clearing the
    // output and the error, and the dialog is never opened.
    ui_.dropped_file = temp_.path() / "dropped.iso";
    ui_.frame();
    const Shown seen = shown(ui_);
    EXPECT_EQ(seen.selection, "Selected: dropped.iso");
    EXPECT_EQ(seen.status, "Selected file: dropped.iso");
    EXPECT_EQ(seen.output, "");
    EXPECT_FALSE(seen.error.has_value());
    EXPECT_EQ(ui_.state.selected_file, temp_.path() / "dropped.iso");
    EXPECT_EQ(ui_.file_dialog.opened, 0);
}

TEST(FileDrop, IsIgnoredOnTheOtherScreens) {
    // Each tab gets a fresh HeadlessUi, so a drop ignored on one screen cannot leak into the next.
    for (const char* tab : {"Text Hash", "Settings"}) {
        HeadlessUi ui;
        ASSERT_TRUE(ui.click(tab, WidgetKind::Selectable));
        const std::string status = ui.state.status_message;
        // The path need not exist, since it must not even be recorded.
        ui.dropped_file = "/tmp/dropped.iso";
        ui.frame();
        EXPECT_FALSE(ui.state.selected_file.has_value()) << tab;
        EXPECT_EQ(ui.state.status_message, status) << tab;
        EXPECT_EQ(ui.find("Selected: dropped.iso"), nullptr) << tab;
    }
}

// --- progress bar -----------------------------------------------------------

TEST(FileProgressBar, IsNeverShownOnTheOtherScreens) {
    // The mode is set directly, so a job's progress can arrive while another screen is drawn.
    for (Mode mode : {Mode::TextHash, Mode::Settings}) {
        HeadlessUi ui;
        ui.state.mode = mode;
        test_support::FakeFileHash job = test_support::start_fake_file_hash(ui.state, ui.now);
        ASSERT_TRUE(job.progress.send({50.0f}));
        // Two frames, so the progress is both taken in and drawn before the check.
        ui.frames(2);
        EXPECT_TRUE(ui.find_all(WidgetKind::ProgressBar).empty()) << static_cast<int>(mode);
        // Only the File Hash screen has a timing label.
        EXPECT_EQ(label_starting_with(ui, "⏱"), nullptr) << static_cast<int>(mode);
    }
}

// The percent given in, the bar fraction expected, and the overlay text expected.
struct FillCase {
    float percent;
    float fraction;
    const char* overlay;
};

class ProgressFillOf : public ::testing::TestWithParam<FillCase> {};

// The fraction is allowed a small error; the overlay text must match exactly.
TEST_P(ProgressFillOf, ClampsTheFractionAndTruncatesTheText) {
    const ProgressFill fill = progress_fill(GetParam().percent);
    EXPECT_NEAR(fill.fraction, GetParam().fraction, 1e-6f);
    EXPECT_EQ(fill.overlay, GetParam().overlay);
}

// The fraction is the percent divided by 100, clamped to 0 and 1, with NaN and negative values
// giving 0 and infinity giving 1. The overlay truncates, so 99.99 shows "99%" and 0.09 shows "0%".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressFillOf,
    ::testing::Values(FillCase{0.0f, 0.0f, "0%"}, FillCase{0.09f, 0.0009f, "0%"},
                      FillCase{42.46f, 0.4246f, "42%"}, FillCase{99.99f, 0.9999f, "99%"},
                      // 0.53f * 100 falls just under 53 in float arithmetic
                      FillCase{53.0f, 0.53f, "53%"}, FillCase{59.0f, 0.59f, "59%"},
                      FillCase{100.0f, 1.0f, "100%"}, FillCase{150.0f, 1.0f, "100%"},
                      FillCase{std::numeric_limits<float>::infinity(), 1.0f, "100%"},
                      FillCase{-3.0f, 0.0f, "0%"},
                      FillCase{std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%"}));

}  // namespace
}  // namespace hashgen
