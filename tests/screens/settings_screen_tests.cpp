/*
 * Drives the Settings screen through a headless UI and checks what it draws in each buffer
 * situation: no buffer, an allocation running, a buffer present, and an allocation refused.
 * settings_screen builds the expected widget sequence from fixed heading, choice and guide blocks
 * plus four parts that vary by case, and expect_sequence compares it with what the frame drew. The
 * interaction tests click size choices and the allocate button, and rely on a click running inside
 * a frame, so widgets drawn after the click already reflect it. wait_for_outcome steps frames
 * until the background allocation ends, and a fake allocation lets a test send the outcome itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/channel.hpp"
#include "app/messages.hpp"
#include "buffer/work_buffer.hpp"
#include "support/expected_widgets.hpp"
#include "support/fake_jobs.hpp"
#include "support/headless_ui.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using test_support::ExpectedWidget;
using test_support::HeadlessUi;
using Kind = WidgetKind;

// Red line drawn whenever no buffer exists; the empty-status spacing check also measures from it.
constexpr const char* kNoBufferLine = "✗ No memory allocated - file hashing disabled";
// Expected both as the buffer status and as the status line in the refused case, because the
// screen shows the failure in both places.
constexpr const char* kRefusedMessage =
    "Failed to allocate 2048 MB: memory allocation failed because the memory allocator "
    "returned an error";
// The eight size choices as captioned; the cases below pair 1 GB with 1024 MB and 2 GB with 2048
// MB.
const std::vector<std::string> kSizeCaptions{"16 MB",  "32 MB",  "64 MB", "128 MB",
                                             "256 MB", "512 MB", "1 GB",  "2 GB"};

// buffer_state goes under the allocation header, buffer_status and selected become labels, and
// allocate_tail follows the selected label. In each entry the float is the space's size, and a
// true flag marks a widget the row tests expect beside the one before it, such as the size choices
// after their row label and the button after the selected label.
std::vector<ExpectedWidget> settings_screen(const std::vector<ExpectedWidget>& buffer_state,
                                            const std::string& buffer_status,
                                            const std::string& selected,
                                            const std::vector<ExpectedWidget>& allocate_tail) {
    std::vector<ExpectedWidget> widgets{
        {Kind::Heading, "Memory Buffer Settings"},   {Kind::Space, "", {}, false, 10.0f},
        {Kind::Label, "Current Memory Allocation:"}, {Kind::Separator, ""},
        {Kind::Space, "", {}, false, 5.0f},
    };
    widgets.insert(widgets.end(), buffer_state.begin(), buffer_state.end());
    const std::vector<ExpectedWidget> choices{
        {Kind::Label, buffer_status},           {Kind::Space, "", {}, false, 15.0f},
        {Kind::Label, "Select Buffer Size:"},   {Kind::Separator, ""},
        {Kind::Space, "", {}, false, 10.0f},    {Kind::Label, "Small buffers:"},
        {Kind::Space, "", {}, true, 10.0f},     {Kind::Selectable, "16 MB", {}, true},
        {Kind::Selectable, "32 MB", {}, true},  {Kind::Selectable, "64 MB", {}, true},
        {Kind::Selectable, "128 MB", {}, true}, {Kind::Space, "", {}, false, 5.0f},
        {Kind::Label, "Large buffers:"},        {Kind::Space, "", {}, true, 10.0f},
        {Kind::Selectable, "256 MB", {}, true}, {Kind::Selectable, "512 MB", {}, true},
        {Kind::Selectable, "1 GB", {}, true},   {Kind::Selectable, "2 GB", {}, true},
        {Kind::Space, "", {}, false, 15.0f},    {Kind::Label, selected},
        {Kind::Space, "", {}, true, 20.0f},
    };
    widgets.insert(widgets.end(), choices.begin(), choices.end());
    widgets.insert(widgets.end(), allocate_tail.begin(), allocate_tail.end());
    const std::vector<ExpectedWidget> guide{
        {Kind::Space, "", {}, false, 15.0f},
        {Kind::Label, "Buffer Size Guide:"},
        {Kind::Separator, ""},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Label, "• 16-64 MB: Good for most systems and files"},
        {Kind::Label, "• 128-256 MB: Better performance for large files (1GB+)"},
        {Kind::Label, "• 512MB-1GB: Maximum performance for very large files"},
        {Kind::Label, "• 2GB: Extreme performance (requires 8GB+ system RAM)"},
        {Kind::Space, "", {}, false, 5.0f},
        {Kind::Label, "⚠ Memory must be allocated before file hashing"},
        {Kind::Label, "⚠ Larger buffers dramatically improve speed but use more RAM"},
        {Kind::Label, "⚠ If allocation fails, try a smaller buffer size"},
    };
    widgets.insert(widgets.end(), guide.begin(), guide.end());
    return widgets;
}

// Replaces the allocation line under the header while a job runs: a spinner with the yellow label
// beside it.
const std::vector<ExpectedWidget> kAllocatingLine{
    {Kind::Spinner, ""}, {Kind::Label, "Allocating memory...", kYellow, true}};
const std::vector<ExpectedWidget> kNoBuffer{{Kind::Label, kNoBufferLine, kRed}};
// The figure is the state's allocated size, so a case can set 1024 and get the 1024 MB line.
std::vector<ExpectedWidget> ready_line(std::uint64_t mb) {
    return {{Kind::Label, "✓ " + std::to_string(mb) + " MB allocated and ready", kGreen}};
}
// Takes the button's place while allocating, so no second allocation can be started from this
// screen.
const std::vector<ExpectedWidget> kAllocatingTail{{Kind::Spinner, "", {}, true},
                                                  {Kind::Label, "Allocating...", {}, true}};
const std::vector<ExpectedWidget> kAllocateButton{{Kind::Button, "Allocate Memory", {}, true}};
const std::vector<ExpectedWidget> kReallocateButton{{Kind::Button, "Re-allocate Memory", {}, true}};

// Sets the mode directly instead of clicking the mode selector; the next frame draws Settings.
HeadlessUi& on_settings(HeadlessUi& ui) {
    ui.state.mode = Mode::Settings;
    return ui;
}

// The size choice drawn highlighted, if exactly one is; every choice must
// have the given enabled state.
std::optional<std::string> highlighted_choice(const HeadlessUi& ui, bool enabled) {
    std::optional<std::string> highlighted;
    int count = 0;
    for (const std::string& caption : kSizeCaptions) {
        const WidgetRecord* choice = ui.find(caption, Kind::Selectable);
        if (choice == nullptr) {
            ADD_FAILURE() << "no choice " << caption;
            continue;
        }
        // Every choice is checked, so a missing or wrongly enabled one fails even when the
        // highlight is right.
        EXPECT_EQ(choice->enabled, enabled) << caption;
        if (choice->selected) {
            highlighted = caption;
            ++count;
        }
    }
    // Two highlights fail here, and the last one found is still returned.
    EXPECT_LE(count, 1);
    return highlighted;
}

// Each case starts a fresh UI, lets set_up change the state, draws one frame, then checks the full
// sequence, the highlight and the status line, which is the last widget drawn.
TEST(SettingsScreen, ShowsEachBufferSituation) {
    struct Case {
        const char* name;
        std::function<void(AppState&, Sender<AllocationOutcome>&)> set_up;
        std::vector<ExpectedWidget> buffer_state;
        std::string buffer_status;
        std::string selected;
        std::vector<ExpectedWidget> allocate_tail;
        bool choices_enabled;
        std::optional<std::string> highlighted;
        std::string status;
    };
    const Case cases[] = {
        {"no buffer, idle", [](AppState&, Sender<AllocationOutcome>&) {}, kNoBuffer,
         "No buffer allocated", "Selected: 16 MB", kAllocateButton, true, "16 MB", "Ready"},
        {"allocation running",
         [](AppState& state, Sender<AllocationOutcome>& sender) {
             // The fake job's sender is passed back through the parameter, so it lasts as long as
             // the case's own variable.
             sender = test_support::start_fake_allocation(state);
             state.buffer_status = "Allocating 64 MB...";
             state.selected_buffer_mb = 64;
         },
         kAllocatingLine, "Allocating 64 MB...", "Selected: 64 MB", kAllocatingTail, false, "64 MB",
         "Ready"},
        {"buffer present, same size selected",
         [](AppState& state, Sender<AllocationOutcome>&) {
             state.work_buffer = std::get<WorkBuffer>(create_work_buffer(16));
             state.buffer_status = "Successfully allocated 16 MB";
         },
         ready_line(16), "Successfully allocated 16 MB", "Selected: 16 MB", kReallocateButton, true,
         "16 MB", "Ready"},
        {"buffer present, other size selected",
         [](AppState& state, Sender<AllocationOutcome>&) {
             state.work_buffer = std::get<WorkBuffer>(create_work_buffer(16));
             state.buffer_status = "Successfully allocated 16 MB";
             state.selected_buffer_mb = 2048;
         },
         ready_line(16), "Successfully allocated 16 MB", "Selected: 2048 MB", kAllocateButton, true,
         "2 GB", "Ready"},
        {"sizes captioned in GB are shown in MB",
         [](AppState& state, Sender<AllocationOutcome>&) {
             // The buffer holds only 1 MB, yet the ready line expected reads 1024 MB, so the line
             // follows allocated_buffer_mb. buffer_status is left at its default, which the case
             // expects unchanged.
             state.work_buffer = std::get<WorkBuffer>(create_work_buffer(1));
             state.allocated_buffer_mb = 1024;
             state.selected_buffer_mb = 1024;
         },
         ready_line(1024), "No buffer allocated", "Selected: 1024 MB", kReallocateButton, true,
         "1 GB", "Ready"},
        {"allocation refused",
         [](AppState& state, Sender<AllocationOutcome>& sender) {
             sender = test_support::start_fake_allocation(state);
             state.buffer_status = "Allocating 2048 MB...";
             state.selected_buffer_mb = 2048;
             // The outcome is sent before the first frame, so that frame takes in the refusal: no
             // buffer, choices enabled again, Allocate back, and the message in both places.
             sender.send(AllocationOutcome{false, kRefusedMessage, std::nullopt});
         },
         kNoBuffer, kRefusedMessage, "Selected: 2048 MB", kAllocateButton, true, "2 GB",
         kRefusedMessage},
        {"empty buffer status gives an empty line",
         [](AppState& state, Sender<AllocationOutcome>&) { state.buffer_status.clear(); },
         kNoBuffer, "", "Selected: 16 MB", kAllocateButton, true, "16 MB", "Ready"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        HeadlessUi ui;
        on_settings(ui);
        // The pair only gives set_up a Sender to overwrite; cases without an allocation leave it
        // alone.
        auto [sender, receiver] = make_channel<AllocationOutcome>();
        item.set_up(ui.state, sender);
        ui.frame();
        test_support::expect_sequence(test_support::screen_widgets(ui.widgets()),
                                      settings_screen(item.buffer_state, item.buffer_status,
                                                      item.selected, item.allocate_tail));
        test_support::expect_spaces_take_their_size(ui.widgets());
        EXPECT_EQ(highlighted_choice(ui, item.choices_enabled), item.highlighted);
        EXPECT_EQ(ui.widgets().back().text, item.status);
        if (item.buffer_status.empty()) {
            // The empty line still takes a line's height.
            const WidgetRecord* red = ui.find(kNoBufferLine, Kind::Label);
            const WidgetRecord* after = ui.find("Select Buffer Size:", Kind::Label);
            ASSERT_TRUE(red != nullptr && after != nullptr);
            EXPECT_GE(after->rect.y - red->rect.y, 2.0f * red->rect.height + 15.0f);
        }
    }
}

TEST(SettingsScreen, RowsLineUp) {
    HeadlessUi ui;
    on_settings(ui).frame();
    const WidgetRecord small = ui.must_find("Small buffers:", Kind::Label);
    const WidgetRecord large = ui.must_find("Large buffers:", Kind::Label);
    // layout_rect is compared with each row label's y to show the choices start on that label's
    // row.
    EXPECT_FLOAT_EQ(test_support::layout_rect(ui.must_find("16 MB", Kind::Selectable)).y,
                    small.rect.y);
    EXPECT_FLOAT_EQ(test_support::layout_rect(ui.must_find("2 GB", Kind::Selectable)).y,
                    large.rect.y);
    // The selected size sits on the text line of the button beside it.
    const WidgetRecord selected = ui.must_find("Selected: 16 MB", Kind::Label);
    const WidgetRecord button = ui.must_find("Allocate Memory", Kind::Button);
    EXPECT_NEAR(selected.rect.y + selected.rect.height / 2.0f,
                button.rect.y + button.rect.height / 2.0f, 1.0f);
    for (const WidgetRecord& widget : ui.widgets()) {
        // Every widget must end within 550 across and 600 down.
        EXPECT_LE(widget.rect.x + widget.rect.width, 550.0f) << widget.text;
        EXPECT_LE(widget.rect.y + widget.rect.height, 600.0f) << widget.text;
    }
}

TEST(SettingsScreen, SizeChoiceTakesEffectForTheRestOfTheFrame) {
    HeadlessUi ui;
    on_settings(ui);
    ui.state.work_buffer = std::get<WorkBuffer>(create_work_buffer(16));
    // The click runs inside a frame. Widgets drawn after the 2 GB choice already see 2048: the
    // Selected label, and Allocate instead of Re-allocate because the buffer is 16 MB. The ready
    // line above keeps showing 16 MB.
    ASSERT_TRUE(ui.click("2 GB", Kind::Selectable));
    EXPECT_EQ(ui.state.selected_buffer_mb, 2048u);
    EXPECT_NE(ui.find("Selected: 2048 MB", Kind::Label), nullptr);
    EXPECT_NE(ui.find("Allocate Memory", Kind::Button), nullptr);
    EXPECT_NE(ui.find("✓ 16 MB allocated and ready", Kind::Label), nullptr);
    // The clicked choice was drawn before its click took effect, so its highlight only shows in
    // the next frame.
    ui.frame();
    EXPECT_EQ(highlighted_choice(ui, true), "2 GB");

    // Choices drawn after the clicked one already follow it.
    ui.state.selected_buffer_mb = 128;
    ASSERT_TRUE(ui.click("32 MB", Kind::Selectable));
    EXPECT_FALSE(ui.must_find("128 MB", Kind::Selectable).selected);
    EXPECT_NE(ui.find("Selected: 32 MB", Kind::Label), nullptr);

    // Back to the buffer's own size: Re-allocate in the same frame.
    ASSERT_TRUE(ui.click("16 MB", Kind::Selectable));
    EXPECT_NE(ui.find("Re-allocate Memory", Kind::Button), nullptr);
    // Choosing the size already selected keeps it; nothing is allocated.
    ASSERT_TRUE(ui.click("16 MB", Kind::Selectable));
    EXPECT_EQ(ui.state.selected_buffer_mb, 16u);
    EXPECT_FALSE(ui.state.is_allocating);
    EXPECT_EQ(ui.state.buffer_status, "No buffer allocated");
}

TEST(SettingsScreen, ChoicesIgnoreClicksWhileAllocating) {
    HeadlessUi ui;
    on_settings(ui);
    Sender<AllocationOutcome> sender = test_support::start_fake_allocation(ui.state);
    // The click lands on a disabled choice, so the selection keeps its default of 16 and the
    // allocating tail stays.
    ASSERT_TRUE(ui.click("2 GB", Kind::Selectable));
    EXPECT_EQ(ui.state.selected_buffer_mb, 16u);
    EXPECT_EQ(ui.find("Allocate Memory", Kind::Button), nullptr);
}

// Runs frames until the allocation's outcome has been taken in. Every frame
// drawn meanwhile shows the running allocation.
void wait_for_outcome(HeadlessUi& ui) {
    // The check runs on every frame drawn while waiting; it expects the 16 MB highlight, so this
    // helper only fits allocations of the default size.
    const bool ended = ui.run_until_job_ends(20s, [&] {
        EXPECT_NE(ui.find("Allocating memory...", Kind::Label), nullptr);
        EXPECT_NE(ui.find("Allocating...", Kind::Label), nullptr);
        EXPECT_EQ(ui.find("Allocate Memory", Kind::Button), nullptr);
        EXPECT_EQ(highlighted_choice(ui, false), "16 MB");
    });
    ASSERT_TRUE(ended) << "no outcome within 20 s";
}

TEST(SettingsScreen, AllocateButtonCreatesTheBufferInTheBackground) {
    HeadlessUi ui;
    on_settings(ui);
    ASSERT_TRUE(ui.click("Allocate Memory", Kind::Button));
    // The click frame drew the lines above the button before the click ran.
    EXPECT_NE(ui.find("No buffer allocated", Kind::Label), nullptr);
    // The click sets the status and the allocating flag at once, before any background work has
    // finished.
    EXPECT_EQ(ui.state.buffer_status, "Allocating 16 MB...");
    EXPECT_TRUE(ui.state.is_allocating);
    wait_for_outcome(ui);

    // A fresh frame, so every widget checked is drawn after the outcome was taken in.
    ui.frame();
    test_support::expect_sequence(test_support::screen_widgets(ui.widgets()),
                                  settings_screen(ready_line(16), "Successfully allocated 16 MB",
                                                  "Selected: 16 MB", kReallocateButton));
    EXPECT_EQ(ui.widgets().back().text, "Successfully allocated 16 MB");
    ASSERT_TRUE(ui.state.work_buffer.has_value());
    // The buffer size is in bytes: 16 × kBytesPerMb.
    EXPECT_EQ(ui.state.work_buffer->size(), 16u * kBytesPerMb);

    // Re-allocating the same size: the old buffer goes at once.
    ASSERT_TRUE(ui.click("Re-allocate Memory", Kind::Button));
    // The old buffer is dropped on the click, before the new allocation ends.
    EXPECT_FALSE(ui.state.work_buffer.has_value());
    wait_for_outcome(ui);
    ui.frame();
    EXPECT_NE(ui.find("Re-allocate Memory", Kind::Button), nullptr);
    EXPECT_NE(ui.find("✓ 16 MB allocated and ready", Kind::Label), nullptr);
}

// The button is the same widget under its new caption: whoever was on it
// (keyboard focus, a screen reader) is still on it after the allocation.
TEST(SettingsScreen, TheAllocateButtonKeepsTheFocusWhenItsCaptionChanges) {
    HeadlessUi ui;
    on_settings(ui);
    ASSERT_TRUE(ui.click("Allocate Memory", Kind::Button));
    wait_for_outcome(ui);
    ui.frame();
    const WidgetRecord& button = ui.must_find("Re-allocate Memory", Kind::Button);
    EXPECT_TRUE(button.focused);
    // The button is identified by a fixed key rather than its caption, so it stays the same widget
    // when Allocate becomes Re-allocate.
    EXPECT_EQ(button.key, "allocate");
}

}  // namespace
}  // namespace hashgen
