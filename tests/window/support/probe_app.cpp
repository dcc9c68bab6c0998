/*
 * Starts the probe program on an X test session and reads back what it reports. Its stdout,
 * stderr, widget record and frame count go to files in a temporary folder owned by the ProbeApp.
 * Tests use the frame count to wait until an event has been drawn, and the widget record to find
 * widgets by kind and text. Clicks are placed by adding a widget's rectangle to the window's
 * current screen position. The free functions search a record list or chain clicks and waits
 * through the screens.
 */
#include "support/probe_app.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "main/widget_record_text.hpp"
#include "support/wait_until.hpp"
#include "support/x_client.hpp"

namespace hashgen::test_support {

std::filesystem::path program_path() {
    return std::filesystem::path(HASHGEN_BINARY_DIR) / "src" / "hash-generator";
}

std::filesystem::path probe_path() {
    return std::filesystem::path(HASHGEN_BINARY_DIR) / "src" / "hash-generator-probe";
}

namespace {

std::filesystem::path record_file(const TempDir& folder) {
    return folder.path() / "widgets.txt";
}

std::filesystem::path frame_count_file(const TempDir& folder) {
    return folder.path() / "frames.txt";
}

}  // namespace

ProbeApp::ProbeApp(const XvfbSession& x, const std::optional<Environment>& environment) : x_(x) {
    const std::vector<std::string> argv{probe_path().string(), record_file(folder_).string(),
                                        frame_count_file(folder_).string()};
    // Without an environment the session's own is used; the two file arguments are the paths the
    // probe writes its widget record and frame count to.
    process_ = std::make_unique<ChildProcess>(argv, environment.value_or(x.environment()),
                                              folder_.path() / "stdout.txt",
                                              folder_.path() / "stderr.txt");
    // The window id is kept for client_rect, click and close; the constructor throws before
    // drawing is checked if no such window appears within kWindowTimeout.
    const auto window = find_window(x, process_->pid(), "Hash Generator", kWindowTimeout);
    if (!window) {
        throw std::runtime_error("the window did not appear");
    }
    window_ = *window;
    // widgets() turns an absent or unparsable record into an empty list, so a non-empty list means
    // at least one frame has been written.
    if (!wait_for([](const WidgetRecordList& widgets) { return !widgets.empty(); })) {
        throw std::runtime_error("no frame was drawn");
    }
}

ScreenRect ProbeApp::client_rect() const {
    const auto rect = window_rect(x_, window_);
    if (!rect) {
        throw std::runtime_error("xwininfo cannot see the window");
    }
    return *rect;
}

WidgetRecordList ProbeApp::widgets() const {
    std::ifstream in(record_file(folder_), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A record that does not parse reads as no widgets, so wait_for simply polls again.
    return widget_records_from_text(text).value_or(WidgetRecordList{});
}

std::string ProbeApp::error_output() const {
    std::ifstream in(folder_.path() / "stderr.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::uint64_t> ProbeApp::frames_drawn() const {
    std::ifstream in(frame_count_file(folder_));
    std::uint64_t frames = 0;
    // A missing file or a non-numeric first token gives nullopt.
    if (in >> frames) {
        return frames;
    }
    return std::nullopt;
}

bool ProbeApp::wait_for_frames(std::optional<std::uint64_t> since, std::uint64_t more,
                               std::chrono::milliseconds timeout) const {
    // Example: since 7 and more 2 give a target of 9; with since nullopt the target is 2, and a
    // count that cannot be read counts as 0.
    const std::uint64_t target = since.value_or(0) + more;
    return wait_until([&] { return frames_drawn().value_or(0) >= target; }, timeout, 2ms);
}

void ProbeApp::press_key(const std::string& keys) {
    const auto before = frames_drawn();
    run_command({"xdotool", "keydown", keys}, x_.environment());
    // A key the window does not get draws no frame: release it anyway.
    wait_for_frames(before, 2, std::chrono::seconds(2));
    // The release is sent even when the two frames never came; the wait above gives up after 2 s.
    run_command({"xdotool", "keyup", keys}, x_.environment());
}

void ProbeApp::move_pointer_away() {
    const ScreenRect window = client_rect();
    // Ten pixels inside the bottom-right corner: a window at x=100 with width 800 gives 890.
    const std::string corner_x = std::to_string(window.x + window.width - 10);
    const std::string corner_y = std::to_string(window.y + window.height - 10);
    // A pointer already there moves nothing and draws no frame.
    const std::string location =
        run_command({"xdotool", "getmouselocation", "--shell"}, x_.environment()).output;
    // Matches the X= and Y= lines of xdotool's --shell output exactly, so 890 does not match 8900.
    if (location.find("X=" + corner_x + "\nY=" + corner_y + "\n") != std::string::npos) {
        return;
    }
    const auto before = frames_drawn();
    run_command({"xdotool", "mousemove", corner_x, corner_y}, x_.environment());
    wait_for_frames(before, 2, std::chrono::seconds(2));
}

bool ProbeApp::wait_for(const std::function<bool(const WidgetRecordList&)>& condition,
                        std::chrono::milliseconds timeout) const {
    return wait_until([&] { return condition(widgets()); }, timeout);
}

void ProbeApp::click(WidgetKind kind, std::string_view text, std::size_t occurrence) {
    const auto widget = find_widget(widgets(), kind, text, occurrence);
    if (!widget) {
        throw std::runtime_error("no widget \"" + std::string(text) + "\" to click");
    }
    const ScreenRect window = client_rect();
    // Record rectangles are relative to the window, so the window's screen origin is added to the
    // widget's rounded centre.
    click_at(x_, window.x + static_cast<int>(std::lround(widget->rect.x + widget->rect.width / 2)),
             window.y + static_cast<int>(std::lround(widget->rect.y + widget->rect.height / 2)));
}

std::optional<ExitStatus> ProbeApp::close(std::chrono::milliseconds timeout) {
    // Returns nullopt without waiting when the close request could not be sent.
    if (!send_close_request(x_.display(), window_)) {
        return std::nullopt;
    }
    return process_->wait_for_exit(timeout);
}

std::optional<WidgetRecord> find_widget(const WidgetRecordList& widgets, WidgetKind kind,
                                        std::string_view text, std::size_t occurrence) {
    for (const WidgetRecord& widget : widgets) {
        // occurrence is decremented only on matching widgets, so occurrence 1 returns the second
        // match.
        if (widget.kind == kind && widget.text == text && occurrence-- == 0) {
            return widget;
        }
    }
    return std::nullopt;
}

std::optional<WidgetRecord> find_widget_by_id(const WidgetRecordList& widgets, WidgetKind kind,
                                              std::string_view id) {
    for (const WidgetRecord& widget : widgets) {
        if (widget.kind == kind && widget.id == id) {
            return widget;
        }
    }
    return std::nullopt;
}

std::optional<std::string> status_text(const WidgetRecordList& widgets) {
    // Stopping one short of the end keeps i + 1 in range when "Status:" is the last widget; the
    // next widget's text is returned whatever its kind.
    for (std::size_t i = 0; i + 1 < widgets.size(); ++i) {
        if (widgets[i].kind == WidgetKind::Label && widgets[i].text == "Status:") {
            return widgets[i + 1].text;
        }
    }
    return std::nullopt;
}

}  // namespace hashgen::test_support

namespace hashgen::test_support {

bool open_file_hash_screen_with_buffer(ProbeApp& app) {
    const auto has = [&](WidgetKind kind, std::string_view text) {
        return app.wait_for([&](const WidgetRecordList& widgets) {
            return find_widget(widgets, kind, text).has_value();
        });
    };
    // Each click waits for a widget of the next screen first, because click looks widgets up in
    // the latest record.
    app.click(WidgetKind::Selectable, "Settings");
    if (!has(WidgetKind::Button, "Allocate Memory")) {
        return false;
    }
    app.click(WidgetKind::Button, "Allocate Memory");
    if (!app.wait_for([](const WidgetRecordList& widgets) {
            return status_text(widgets) == "Successfully allocated 16 MB";
        })) {
        return false;
    }
    app.click(WidgetKind::Selectable, "File Hash");
    // False also when the Select File button never shows, after both earlier steps succeeded.
    return has(WidgetKind::Button, "Select File");
}

bool progress_bar_shown(const WidgetRecordList& widgets) {
    for (const WidgetRecord& widget : widgets) {
        // Any progress bar anywhere in the record counts.
        if (widget.kind == WidgetKind::ProgressBar) {
            return true;
        }
    }
    return false;
}

}  // namespace hashgen::test_support
