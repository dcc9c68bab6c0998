/*
 * Checks the hash-type button block through a headless UI that records each drawn widget and can
 * click one by caption. The tests cover the layout, disabling the buttons while a file hash runs,
 * text hashing per algorithm, and starting a file hash from inside a frame. A click takes effect
 * while the frame is still being laid out, so widgets drawn after the pressed button already see
 * the new state. File-mode runs then advance frames until the background job reports back.
 */
#include "hashing/algorithm_buttons.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "buffer/work_buffer.hpp"
#include "hashing/digest/hash_algorithm.hpp"
#include "support/expected_widgets.hpp"
#include "support/fake_jobs.hpp"
#include "support/headless_ui.hpp"
#include "support/temp_dir.hpp"

namespace hashgen {
namespace {

using test_support::ExpectedWidget;
using test_support::HeadlessUi;

// The ten captions in screen order; the file-screen test keeps only button records whose text
// matches one of these, in the order they were drawn.
const std::vector<std::string> kButtonOrder = {"SHA-256",  "MD5",     "SHA-1",   "SHA-512",
                                               "CRC32",    "BLAKE2",  "SHA-224", "SHA-384",
                                               "SHA3-256", "SHA3-512"};

// Draws the block alone, as either hash screen places it.
void show_block_only(HeadlessUi& ui) {
    // Swaps the UI's per-frame update so each frame draws only the block, building a fresh
    // FrameContext from the UI's clipboard, file dialog and clock.
    ui.replace_update([&ui](Ui& widgets) {
        FrameContext frame{widgets, ui.clipboard, ui.file_dialog, ui.now};
        algorithm_button_block(ui.state, frame);
    });
}

// Rows hold four, two and four buttons, and each row is preceded by a 5-point space; the boolean
// is set on every button except the first of its row.
TEST(AlgorithmButtonBlock, LabelThenThreeRowsSpacedByFivePoints) {
    HeadlessUi ui;
    show_block_only(ui);
    ui.frame();
    const WidgetRecordList& widgets = ui.widgets();
    const std::vector<ExpectedWidget> expected = {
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
    };
    test_support::expect_sequence(widgets, expected);
    // With no job running, every recorded widget, the label and spaces included, must be enabled.
    for (const WidgetRecord& widget : widgets) {
        EXPECT_TRUE(widget.enabled) << widget.text;
    }
}

TEST(AlgorithmButtonBlock, EveryButtonIsDisabledWhileAFileHashRuns) {
    HeadlessUi ui;
    show_block_only(ui);
    // Leaves a file hash in progress in ui.state for the rest of the test; the returned handle
    // stays alive until the test ends.
    test_support::FakeFileHash job = test_support::start_fake_file_hash(ui.state, ui.now);
    ui.state.input_text = "abc";
    ASSERT_TRUE(ui.click("MD5", WidgetKind::Button));  // drawn; the press does nothing
    for (const WidgetRecord* button : ui.find_all(WidgetKind::Button)) {
        EXPECT_FALSE(button->enabled) << button->text;
    }
    // An empty output shows the press on a disabled button did not hash "abc".
    EXPECT_EQ(ui.state.output_text, "");
}

TEST(AlgorithmButtonBlock, EachButtonRunsItsOwnAlgorithmOnTheText) {
    HeadlessUi ui;
    show_block_only(ui);
    ui.state.input_text = "The quick brown fox";
    // Each click overwrites output_text and status_message, so each algorithm is checked against
    // its own digest right after its own click.
    for (HashAlgorithm algorithm : kAllHashAlgorithms) {
        const std::string caption(display_name(algorithm));
        SCOPED_TRACE(caption);
        ASSERT_TRUE(ui.click(caption, WidgetKind::Button));
        EXPECT_EQ(ui.state.output_text, digest_text(algorithm, "The quick brown fox"));
        EXPECT_EQ(ui.state.status_message, caption + " hash generated");
    }
}

// A click starts the file hash at once: the buttons laid out after it in the
// same frame are already disabled. Then the worker's result comes back
// through the frame update and the buffer is made again.
TEST(AlgorithmButtonBlock, ClickOnTheFileScreenStartsTheJobWithinTheFrame) {
    test_support::TempDir dir;
    // The file is three megabytes plus five bytes against a 1 MB work buffer, so its contents
    // cannot fit in a single fill of the buffer.
    const auto bytes = test_support::patterned_bytes(3 * kBytesPerMb + 5);
    test_support::write_file(dir / "input.bin", bytes);
    HeadlessUi ui;
    ui.state.mode = Mode::FileHash;
    ui.state.selected_file = dir / "input.bin";
    // std::get throws if create_work_buffer returns its other alternative, which stops the test
    // before any click.
    ui.state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    ui.state.allocated_buffer_mb = 1;

    ASSERT_TRUE(ui.click("CRC32", WidgetKind::Button));
    ASSERT_TRUE(ui.state.is_hashing);
    std::vector<std::pair<std::string, bool>> enabled;
    for (const WidgetRecord* button : ui.find_all(WidgetKind::Button)) {
        for (const auto& caption : kButtonOrder) {
            if (button->text == caption) {
                enabled.emplace_back(caption, button->enabled);
            }
        }
    }
    // SHA-256 through CRC32 were drawn before the click started the job, so they stay enabled; the
    // five buttons drawn after it see is_hashing and come out disabled.
    EXPECT_EQ(enabled, (std::vector<std::pair<std::string, bool>>{
                           {"SHA-256", true},
                           {"MD5", true},
                           {"SHA-1", true},
                           {"SHA-512", true},
                           {"CRC32", true},
                           {"BLAKE2", false},
                           {"SHA-224", false},
                           {"SHA-384", false},
                           {"SHA3-256", false},
                           {"SHA3-512", false},
                       }));

    // Advances frames until the job ends, giving up after 60 seconds so a stuck worker fails the
    // test instead of hanging it.
    ASSERT_TRUE(ui.run_until_job_ends(std::chrono::seconds(60))) << "the file hash did not finish";
    EXPECT_EQ(ui.state.output_text, digest_text(HashAlgorithm::Crc32, bytes));
    EXPECT_FALSE(ui.state.error_message);
    // rfind with position 0 checks for a prefix, because the elapsed time at the end varies from
    // run to run.
    EXPECT_EQ(ui.state.status_message.rfind("Hash generation completed in ", 0), 0u)
        << ui.state.status_message;
    ASSERT_TRUE(ui.state.work_buffer);
    // The rebuilt buffer keeps the allocated 1 MB size.
    EXPECT_EQ(ui.state.work_buffer->size(), kBytesPerMb);
    EXPECT_EQ(ui.state.buffer_status, "Successfully allocated 1 MB");
}

}  // namespace
}  // namespace hashgen
