/*
 * Drives the main window through HeadlessUi, which draws a frame into a list of WidgetRecords that
 * the tests search by caption and kind, or click. The first tests check the order, selection and
 * placement of the opening frame's widgets and the status line. The ModeTabs tests fill an
 * AppState as if a session had finished, click a tab, and check which fields a mode change clears
 * and which buffer fields it keeps. Clicking the current tab, or any tab while a job runs, must
 * leave the state untouched. start_fake_file_hash and start_fake_allocation attach jobs to the
 * state, and their senders show whether the UI side let go of the channels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "app/window_layout.hpp"
#include "buffer/work_buffer.hpp"
#include "support/expected_widgets.hpp"
#include "support/fake_jobs.hpp"
#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using test_support::HeadlessUi;

// Looks up a tab by caption among Selectable widgets. A missing tab fails the test, but a default
// WidgetRecord is returned so the caller's later checks still run without dereferencing null.
WidgetRecord tab(const HeadlessUi& ui, const char* caption) {
    const WidgetRecord* found = ui.find(caption, WidgetKind::Selectable);
    EXPECT_NE(found, nullptr) << caption;
    return found != nullptr ? *found : WidgetRecord{};
}

TEST(WindowLayout, FirstFrameFramesTheTextHashScreen) {
    HeadlessUi ui;
    ui.frame();
    const WidgetRecordList& widgets = ui.widgets();
    // The first seven widgets must be exactly these: the header, the Mode Select label, the three
    // tabs and a closing separator.
    test_support::expect_sequence(test_support::widgets_at(widgets, 0, 7),
                                  {{WidgetKind::Heading, "Hash Generator"},
                                   {WidgetKind::Separator, ""},
                                   {WidgetKind::Label, "Mode Select"},
                                   {WidgetKind::Selectable, "Text Hash"},
                                   {WidgetKind::Selectable, "File Hash", {}, true},
                                   {WidgetKind::Selectable, "Settings", {}, true},
                                   {WidgetKind::Separator, ""}});
    // At least ten widgets are required so the last three cannot overlap the first seven. With
    // fewer, size() - 3 would land inside the header.
    ASSERT_GE(widgets.size(), 10u);
    test_support::expect_sequence(test_support::widgets_at(widgets, widgets.size() - 3, 3),
                                  {{WidgetKind::Separator, ""},
                                   {WidgetKind::Label, "Status:"},
                                   {WidgetKind::Label, "Ready", {}, true}});

    // A fresh AppState opens in Text Hash mode, so only that tab is selected.
    EXPECT_TRUE(tab(ui, "Text Hash").selected);
    EXPECT_FALSE(tab(ui, "File Hash").selected);
    EXPECT_FALSE(tab(ui, "Settings").selected);
    for (const char* caption : {"Text Hash", "File Hash", "Settings"}) {
        EXPECT_TRUE(tab(ui, caption).enabled) << caption;
    }
    // One row of tabs; "Ready" beside "Status:", both in the default colour.
    EXPECT_FALSE(tab(ui, "Text Hash").same_line);
    EXPECT_TRUE(tab(ui, "File Hash").same_line);
    EXPECT_TRUE(tab(ui, "Settings").same_line);
    const WidgetRecord& ready = widgets.back();
    EXPECT_TRUE(ready.same_line);
    EXPECT_FALSE(ready.colour.has_value());
    EXPECT_FALSE(widgets[widgets.size() - 2].colour.has_value());

    // The heading is drawn in the larger heading font.
    EXPECT_GT(widgets[0].rect.height, widgets[2].rect.height);

    // With no job running there is no progress bar, and an idle frame asks for no further redraw.
    EXPECT_TRUE(ui.find_all(WidgetKind::ProgressBar).empty());
    EXPECT_FALSE(ui.redraw_requested());
}

TEST(WindowLayout, StatusTextOfBlanksIsShownAsIs) {
    HeadlessUi ui;
    // Status text made only of blanks is drawn unchanged; "Ready" is not put in its place.
    ui.state.status_message = "   ";
    ui.frame();
    EXPECT_EQ(ui.widgets().back().text, "   ");
    EXPECT_EQ(ui.find("Ready"), nullptr);
}

// Every field a mode change resets holds something, and so do the buffer
// fields it must keep.
void fill_idle_state(AppState& state, Mode mode) {
    state.mode = mode;
    state.input_text = "typed";
    state.output_text = "d41d8cd98f00b204e9800998ecf8427e";
    state.expected_hash = "d41d8cd98f00b204e9800998ecf8427e";
    state.compare_result = true;
    state.selected_file = "/tmp/chosen.bin";
    state.error_message = "Error generating hash: earlier";
    state.status_message = "Hash generation completed in 1.500s";
    state.last_hash_duration = 1500ms;
    state.elapsed_text = "1.500s";
    // create_work_buffer returns a variant. std::get throws if it holds the other alternative,
    // which would end the test here. One MB matches the allocated size and status set below.
    state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
    state.buffer_status = "Successfully allocated 1 MB";
    state.allocated_buffer_mb = 1;
    // This differs from allocated_buffer_mb, so a mode change that copied one into the other would
    // show.
    state.selected_buffer_mb = 512;
}

// Lists every field a mode change clears, plus the status it writes. The job flags and receivers
// are included so a switch cannot leave a job half attached.
void expect_reset_for_new_mode(const AppState& state, Mode mode, const std::string& status) {
    EXPECT_EQ(state.mode, mode);
    EXPECT_EQ(state.input_text, "");
    EXPECT_EQ(state.output_text, "");
    EXPECT_FALSE(state.selected_file.has_value());
    EXPECT_FALSE(state.error_message.has_value());
    EXPECT_EQ(state.expected_hash, "");
    EXPECT_FALSE(state.compare_result.has_value());
    EXPECT_FALSE(state.is_hashing);
    EXPECT_FALSE(state.result_receiver.has_value());
    EXPECT_FALSE(state.progress_receiver.has_value());
    EXPECT_FLOAT_EQ(state.progress_percent, 0.0f);
    EXPECT_FALSE(state.is_allocating);
    EXPECT_FALSE(state.allocation_receiver.has_value());
    EXPECT_FALSE(state.hash_start.has_value());
    EXPECT_FALSE(state.last_hash_duration.has_value());
    EXPECT_EQ(state.elapsed_text, "");
    EXPECT_EQ(state.status_message, status);
}

// The buffer and both size settings outlive a mode change. One MB is kBytesPerMb bytes.
void expect_buffer_kept(const AppState& state) {
    ASSERT_TRUE(state.work_buffer.has_value());
    EXPECT_EQ(state.work_buffer->size(), kBytesPerMb);
    EXPECT_EQ(state.buffer_status, "Successfully allocated 1 MB");
    EXPECT_EQ(state.allocated_buffer_mb, 1u);
    EXPECT_EQ(state.selected_buffer_mb, 512u);
}

// One tab click: the starting mode, the caption clicked, and the mode and status expected
// afterwards.
struct TabChange {
    Mode from;
    const char* tab;
    Mode to;
    const char* status;
};

TEST(ModeTabs, ClickOnAnotherTabSwitchesAndResets) {
    // Every ordered pair of distinct modes, six in all.
    const TabChange changes[] = {
        {Mode::TextHash, "File Hash", Mode::FileHash, "Switched to File Hash mode"},
        {Mode::TextHash, "Settings", Mode::Settings, "Switched to Settings mode"},
        {Mode::FileHash, "Text Hash", Mode::TextHash, "Switched to Text Hash mode"},
        {Mode::FileHash, "Settings", Mode::Settings, "Switched to Settings mode"},
        {Mode::Settings, "Text Hash", Mode::TextHash, "Switched to Text Hash mode"},
        {Mode::Settings, "File Hash", Mode::FileHash, "Switched to File Hash mode"},
    };
    for (const TabChange& change : changes) {
        SCOPED_TRACE(change.status);
        HeadlessUi ui;
        fill_idle_state(ui.state, change.from);
        ASSERT_TRUE(ui.click(change.tab, WidgetKind::Selectable));
        expect_reset_for_new_mode(ui.state, change.to, change.status);
        expect_buffer_kept(ui.state);

        // The state is checked right after the click and again through the next frame. In that
        // frame, the selected tab and the last status widget must follow the new mode.
        ui.frame();
        for (const char* caption : {"Text Hash", "File Hash", "Settings"}) {
            // The comparison is true for exactly one caption, so only the clicked tab is selected.
            EXPECT_EQ(tab(ui, caption).selected, std::string(caption) == change.tab) << caption;
        }
        EXPECT_EQ(ui.widgets().back().text, change.status);
    }
}

TEST(ModeTabs, SwitchingAwayAndBackKeepsTheBuffer) {
    HeadlessUi ui;
    fill_idle_state(ui.state, Mode::FileHash);
    // A round trip through another mode still clears the File Hash fields, and the buffer survives
    // both changes.
    ASSERT_TRUE(ui.click("Text Hash", WidgetKind::Selectable));
    ASSERT_TRUE(ui.click("File Hash", WidgetKind::Selectable));
    expect_reset_for_new_mode(ui.state, Mode::FileHash, "Switched to File Hash mode");
    expect_buffer_kept(ui.state);
}

TEST(ModeTabs, ClickOnTheCurrentTabChangesNothing) {
    for (const auto& [mode, caption] :
         {std::pair{Mode::TextHash, "Text Hash"}, std::pair{Mode::FileHash, "File Hash"},
          std::pair{Mode::Settings, "Settings"}}) {
        SCOPED_TRACE(caption);
        HeadlessUi ui;
        fill_idle_state(ui.state, mode);
        // Clicking the tab already selected is not a mode change. Every field keeps its filled
        // value, including the status message.
        ASSERT_TRUE(ui.click(caption, WidgetKind::Selectable));
        const AppState& state = ui.state;
        EXPECT_EQ(state.mode, mode);
        EXPECT_EQ(state.status_message, "Hash generation completed in 1.500s");
        EXPECT_EQ(state.input_text, "typed");
        EXPECT_EQ(state.output_text, "d41d8cd98f00b204e9800998ecf8427e");
        EXPECT_EQ(state.expected_hash, "d41d8cd98f00b204e9800998ecf8427e");
        EXPECT_EQ(state.compare_result, true);
        EXPECT_EQ(state.selected_file, std::filesystem::path("/tmp/chosen.bin"));
        EXPECT_EQ(state.error_message, "Error generating hash: earlier");
        EXPECT_EQ(state.last_hash_duration, Clock::duration(1500ms));
        EXPECT_EQ(state.elapsed_text, "1.500s");
        expect_buffer_kept(state);
    }
}

TEST(ModeTabs, ModeChangeEndsRunningJobsOnTheUiSide) {
    AppState state;
    test_support::FakeFileHash hash = test_support::start_fake_file_hash(state, Clock::now());
    // Progress is set above 0 so the reset to 0 is visible.
    state.progress_percent = 30.0f;
    Sender<AllocationOutcome> allocation = test_support::start_fake_allocation(state);

    // change_mode is called directly, with a hash job and an allocation running at once. Each send
    // below must fail because the receivers were dropped.
    change_mode(state, Mode::Settings);
    expect_reset_for_new_mode(state, Mode::Settings, "Switched to Settings mode");
    EXPECT_FALSE(hash.result.send(HashSucceeded{"00"}));
    EXPECT_FALSE(hash.progress.send({40.0f}));
    EXPECT_FALSE(allocation.send({false, "late", std::nullopt}));
}

struct BusyCase {
    bool hashing;
    bool allocating;
    Mode mode;
    const char* notice;
};

TEST(ModeTabs, LockedWithANoticeWhileWorkRuns) {
    // When both jobs run, the allocation notice is the one shown.
    const BusyCase cases[] = {
        {true, false, Mode::FileHash, "⚠ Tab switching disabled during hashing"},
        {false, true, Mode::Settings, "⚠ Tab switching disabled during memory allocation"},
        {true, true, Mode::FileHash, "⚠ Tab switching disabled during memory allocation"},
    };
    for (const BusyCase& busy : cases) {
        SCOPED_TRACE(busy.notice);
        HeadlessUi ui;
        AppState& state = ui.state;
        state.mode = busy.mode;
        state.status_message = "busy";
        // The senders are held for the whole iteration, so nothing on the sending side closes the
        // jobs' channels while the frame and clicks run.
        std::optional<test_support::FakeFileHash> hash;
        std::optional<Sender<AllocationOutcome>> allocation;
        if (busy.hashing) {
            hash = test_support::start_fake_file_hash(state, ui.now);
        }
        if (busy.allocating) {
            allocation = test_support::start_fake_allocation(state);
        }
        ui.frame();

        for (const char* caption : {"Text Hash", "File Hash", "Settings"}) {
            EXPECT_FALSE(tab(ui, caption).enabled) << caption;
        }
        const WidgetRecordList& widgets = ui.widgets();
        const WidgetRecord* notice = ui.find(busy.notice, WidgetKind::Label);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->colour, kYellow);
        EXPECT_TRUE(notice->same_line);
        // Right after the tabs: Settings tab, 10 points along the row, notice.
        const auto at = static_cast<std::size_t>(notice - widgets.data());
        ASSERT_GE(at, 2u);
        EXPECT_EQ(widgets[at - 2].text, "Settings");
        EXPECT_EQ(widgets[at - 1].kind, WidgetKind::Space);
        EXPECT_FLOAT_EQ(widgets[at - 1].value, 10.0f);
        EXPECT_TRUE(widgets[at - 1].same_line);
        EXPECT_EQ(widgets[at + 1].kind, WidgetKind::Separator);

        // Clicks on every tab, including the current one, must leave the mode, the status and both
        // job flags as they were.
        for (const char* caption : {"Text Hash", "File Hash", "Settings"}) {
            ASSERT_TRUE(ui.click(caption, WidgetKind::Selectable));
            EXPECT_EQ(state.mode, busy.mode);
            EXPECT_EQ(state.status_message, "busy");
            EXPECT_EQ(state.is_hashing, busy.hashing);
            EXPECT_EQ(state.is_allocating, busy.allocating);
        }
    }
}

}  // namespace
}  // namespace hashgen
