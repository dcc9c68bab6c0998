#pragma once

// The window probe (the program plus a widget-record writer) running on a
// test session, with ways to find and click its widgets.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "support/x_tools.hpp"
#include "support/xvfb_session.hpp"
#include "widgets/ui.hpp"

namespace hashgen::test_support {

inline constexpr std::chrono::milliseconds kWindowTimeout{20000};

std::filesystem::path program_path();  // the program
std::filesystem::path probe_path();    // the program with the window probe

class ProbeApp {
  public:
    // Starts the probe and waits for its window and first frame; throws
    // std::runtime_error when they do not come.
    // environment: the probe's whole environment (the session's when absent).
    explicit ProbeApp(const XvfbSession& x,
                      const std::optional<test_support::Environment>& environment = std::nullopt);

    test_support::ChildProcess& process() { return *process_; }
    std::string error_output() const;  // what the probe wrote to stderr so far
    unsigned long window() const { return window_; }
    ScreenRect client_rect() const;  // where the window is on the screen now

    // The widgets of the latest frame that differed from the one before.
    WidgetRecordList widgets() const;
    // Waits until the latest record satisfies `condition`.
    bool wait_for(const std::function<bool(const WidgetRecordList&)>& condition,
                  std::chrono::milliseconds timeout = kWindowTimeout) const;

    // Frames drawn so far, as the probe reports after every frame.
    std::optional<std::uint64_t> frames_drawn() const;
    // Waits until `more` frames were drawn after the count `since` (read
    // with frames_drawn before sending an event: two frames after it, one
    // began after the event had arrived). False when they do not come within
    // the timeout (the window draws nothing while idle).
    bool wait_for_frames(std::optional<std::uint64_t> since, std::uint64_t more = 2,
                         std::chrono::milliseconds timeout = kWindowTimeout) const;

    // Presses and releases a key or chord ("Tab", "ctrl+v") in the window,
    // the release after the press was drawn, so that the toolkit sees them
    // in different frames.
    void press_key(const std::string& keys);
    // Moves the pointer to an empty corner of the window and waits until the
    // window has drawn without anything hovered.
    void move_pointer_away();

    // Clicks the middle of the n-th (from 0) widget of that kind and text in
    // the latest record.
    void click(WidgetKind kind, std::string_view text, std::size_t occurrence = 0);

    // Asks the window to close as a window manager would, and waits for the exit.
    std::optional<test_support::ExitStatus> close(
        std::chrono::milliseconds timeout = kWindowTimeout);

  private:
    const XvfbSession& x_;
    test_support::TempDir folder_;
    std::unique_ptr<test_support::ChildProcess> process_;
    unsigned long window_ = 0;
};

// The first widget of that kind and text, if drawn.
std::optional<WidgetRecord> find_widget(const WidgetRecordList& widgets, WidgetKind kind,
                                        std::string_view text, std::size_t occurrence = 0);

// The first widget of that kind drawn with that id (text boxes).
std::optional<WidgetRecord> find_widget_by_id(const WidgetRecordList& widgets, WidgetKind kind,
                                              std::string_view id);

// Allocates the default buffer on the Settings screen, then opens the File
// Hash screen. False when a step does not show its outcome.
bool open_file_hash_screen_with_buffer(ProbeApp& app);

// A progress bar is drawn (a file hash runs on the File Hash screen).
bool progress_bar_shown(const WidgetRecordList& widgets);

// The text of the label right after the "Status:" label.
std::optional<std::string> status_text(const WidgetRecordList& widgets);

}  // namespace hashgen::test_support
