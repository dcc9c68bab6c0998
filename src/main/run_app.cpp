#include "main/run_app.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "accessibility/accessibility_bridge.hpp"
#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "app/update.hpp"
#include "clipboard/x11_clipboard.hpp"
#include "fonts/frame_glyphs.hpp"
#include "main/accessibility_requests.hpp"
#include "main/app_window.hpp"
#include "main/event_wait.hpp"
#include "main/glfw_session.hpp"
#include "main/gtk_file_dialog.hpp"
#include "main/imgui_clipboard.hpp"
#include "main/imgui_session.hpp"
#include "main/key_forwarding.hpp"
#include "main/key_pacing.hpp"
#include "main/redraw_pacer.hpp"
#include "main/startup_error.hpp"
#include "main/system_clipboard.hpp"
#include "main/window_icon.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"
#include "shaped_text/label_shaping.hpp"
#include "widgets/missing_glyphs.hpp"

namespace hashgen {

namespace {

// Upper bound of the frame rate while work runs. Each frame costs ~7 ms of
// CPU with the software renderer; 30 fps keeps drawing well off the core
// the worker needs.
constexpr int kMaxBusyFrameRate = 30;

double seconds_until(RedrawPacer::Clock::time_point due) {
    return std::chrono::duration<double>(due - RedrawPacer::Clock::now()).count();
}

void wait_for_next_frame(GLFWwindow* window, const RedrawPacer::NextFrame& next,
                         accessibility::AccessibilityBridge* bridge, EventWait& event_wait) {
    if (bridge != nullptr) {
        switch (next.wait) {
            case RedrawPacer::Wait::None:
                // Drawing without a pause (input keeps coming): the bridge
                // is served between frames, or a screen reader waits for
                // as long as the input lasts.
                glfwPollEvents();
                bridge->dispatch_pending();
                break;
            case RedrawPacer::Wait::ForEvents:
                event_wait.wait(window, *bridge, std::nullopt);
                break;
            case RedrawPacer::Wait::Until:
                glfwPollEvents();
                event_wait.wait(window, *bridge, next.due);
                break;
        }
        return;
    }
    switch (next.wait) {
        case RedrawPacer::Wait::None:
            glfwPollEvents();
            break;
        case RedrawPacer::Wait::ForEvents:
            glfwWaitEvents();
            break;
        case RedrawPacer::Wait::Until:
            glfwPollEvents();
            // Events that arrive meanwhile are taken in and drawn at `due`.
            for (double left = seconds_until(next.due);
                 left > 0.0 && !glfwWindowShouldClose(window); left = seconds_until(next.due)) {
                glfwWaitEventsTimeout(left);
            }
            break;
    }
}

accessibility::AccessibilityBridge::Window accessible_window(GLFWwindow* window) {
    accessibility::AccessibilityBridge::Window facts;
    glfwGetWindowPos(window, &facts.x, &facts.y);
    glfwGetWindowSize(window, &facts.width, &facts.height);
    facts.active = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    return facts;
}

void main_loop(AppWindow& window, ImGuiSession& imgui, Clipboard& clipboard, float scale,
               FrameObserver* observer) {
    const ImGuiClipboard text_box_clipboard(clipboard);
    GtkFileDialog file_dialog(window.handle());
    RedrawPacer pacer(busy_frame_interval(primary_monitor_refresh_rate(), kMaxBusyFrameRate));
    WidgetRecordList widgets;
    MissingGlyphs missing_glyphs;
    // Shapes nothing before a label or a box's line needs it: the program's
    // own texts do not. Both shape with the same faces.
    AtlasFaces shaping_faces(imgui.glyph_loader().faces(), imgui.fonts().body->FontSize);
    LabelShaping label_shaping(shaping_faces);
    BoxLineShaping box_line_shaping(shaping_faces);
    AppState state;
    bool first_frame = true;
    // Started after the first frame: connecting to the bus costs start-up
    // time the window should not wait for.
    std::unique_ptr<accessibility::AccessibilityBridge> bridge;
    // Keys reach the toolkit a frame's worth at a time; with the bridge, a
    // screen reader hears each key before that.
    KeyPacing key_pacing(window.handle());
    std::optional<KeyForwarding> key_forwarding;
    AccessibilityRequests requests;
    EventWait event_wait;

    while (!glfwWindowShouldClose(window.handle())) {
        WindowEvents& events = window.events();
        if (key_pacing.pass_for_frame()) {
            pacer.input_seen();  // more keys wait for the next frames
        }
        if (std::exchange(events.input_seen, false)) {
            pacer.input_seen();
        }

        if (bridge != nullptr) {
            requests.add(bridge->take_requests());
        }
        if (requests.pending()) {
            // As after input: the frames after a click show what it did.
            pacer.input_seen();
        }
        // The last frame's record still points at the fields it drew.
        std::string pressed = requests.apply(widgets);

        const Clock::time_point now = Clock::now();
        std::optional<std::filesystem::path> dropped_file =
            std::exchange(events.dropped_file, std::nullopt);
        bool redraw_requested = false;
        lay_out_with_glyphs(
            imgui.glyph_loader(), missing_glyphs,
            [&] {
                imgui.begin_frame();
                tab_from_focused_widget();
                widgets.clear();
                const bool recording = observer != nullptr || bridge != nullptr;
                Ui ui(recording ? &widgets : nullptr, imgui.fonts().heading, &clipboard, scale,
                      &missing_glyphs);
                ui.shape_labels(label_shaping, imgui.glyph_loader().glyphs_by_index());
                ui.shape_box_lines(box_line_shaping);
                if (observer == nullptr) {
                    ui.refer_to_fields();
                }
                ui.press(std::exchange(pressed, {}));
                FrameContext frame{ui, clipboard, file_dialog, now};
                // A drop belongs to the first layout only.
                frame.dropped_file = std::exchange(dropped_file, std::nullopt);
                update(state, frame);
                redraw_requested = frame.redraw_requested;
                imgui.end_frame();
            },
            [&] { imgui.upload_font_atlas(); });
        imgui.draw(window.handle());
        glfwSwapBuffers(window.handle());

        pacer.frame_drawn(now, redraw_requested);
        if (observer != nullptr) {
            observer->frame_drawn(widgets);
        }
        if (bridge != nullptr) {
            bridge->frame_drawn(widgets, accessible_window(window.handle()));
        }
        if (std::exchange(first_frame, false)) {
            // Setting up the GL driver and compiling its shaders leaves
            // freed heap behind: give it back once.
            malloc_trim(0);
            bridge = accessibility::AccessibilityBridge::start(kWindowTitle, kWindowTitle);
            if (bridge != nullptr) {
                pacer.input_seen();  // the next frame fills the tree
                key_forwarding.emplace(window.handle(),
                                       [&bridge](const accessibility::KeyEvent& key) {
                                           return bridge->key_event(key);
                                       });
                // GTK's dialog has accessible objects of its own: while it
                // shows, the application holds it beside the frame.
                file_dialog.watch_accessible([&bridge](void* accessible, bool shown) {
                    if (shown) {
                        bridge->window_shown(accessible);
                    } else {
                        bridge->window_hidden(accessible);
                    }
                });
            }
        }
        if (!glfwWindowShouldClose(window.handle())) {
            wait_for_next_frame(window.handle(), pacer.next_frame(), bridge.get(), event_wait);
            if (key_forwarding) {
                key_forwarding->flush();
            }
        }
    }
}

}  // namespace

std::optional<std::string> run_app(FrameObserver* observer) {
    try {
        keep_gtk_settings_in_memory();
        const std::optional<RgbaImage> icon = decode_png_rgba(window_icon_png());
        if (!icon) {
            return "the built-in window icon cannot be decoded";
        }
        GlfwSession glfw;
        // Outlives the window: after the window has gone, it offers a copied
        // text to a clipboard manager.
        X11Clipboard x11_clipboard;
        SystemClipboard clipboard(x11_clipboard);
        const float scale = primary_monitor_scale();
        // The fonts need no window: rasterise them while the window and its
        // GL context start (in this thread if no other can start).
        std::future<BuiltFonts> fonts =
            std::async(std::launch::async | std::launch::deferred, build_app_fonts, scale);
        AppWindow window(scale, *icon);
        ImGuiSession imgui(window.handle(), scale, fonts.get());
        main_loop(window, imgui, clipboard, scale, observer);
    } catch (const std::exception& error) {
        // StartupError, or anything else that ended the run early.
        return error.what();
    }
    return std::nullopt;
}

void end_process(const std::optional<std::string>& error) {
    if (error) {
        std::fprintf(stderr, "Error: %s\n", error->c_str());
    }
    std::fflush(nullptr);
    // Worker threads may still run: skip the exit handlers of libraries they
    // may be using at this moment, and do not wait for them.
    std::quick_exit(error ? EXIT_FAILURE : EXIT_SUCCESS);
}

}  // namespace hashgen
