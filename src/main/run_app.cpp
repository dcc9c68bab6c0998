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
#include <utility>

#include "app/app_state.hpp"
#include "app/frame_context.hpp"
#include "app/update.hpp"
#include "clipboard/x11_clipboard.hpp"
#include "fonts/frame_glyphs.hpp"
#include "main/app_window.hpp"
#include "main/glfw_session.hpp"
#include "main/gtk_file_dialog.hpp"
#include "main/imgui_clipboard.hpp"
#include "main/imgui_session.hpp"
#include "main/redraw_pacer.hpp"
#include "main/startup_error.hpp"
#include "main/system_clipboard.hpp"
#include "main/window_icon.hpp"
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

void wait_for_next_frame(GLFWwindow* window, const RedrawPacer::NextFrame& next) {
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

void main_loop(AppWindow& window, ImGuiSession& imgui, Clipboard& clipboard, float scale,
               FrameObserver* observer) {
    const ImGuiClipboard text_box_clipboard(clipboard);
    GtkFileDialog file_dialog(window.handle());
    RedrawPacer pacer(busy_frame_interval(primary_monitor_refresh_rate(), kMaxBusyFrameRate));
    WidgetRecordList widgets;
    MissingGlyphs missing_glyphs;
    AppState state;
    bool first_frame = true;

    while (!glfwWindowShouldClose(window.handle())) {
        WindowEvents& events = window.events();
        if (std::exchange(events.input_seen, false)) {
            pacer.input_seen();
        }

        const Clock::time_point now = Clock::now();
        std::optional<std::filesystem::path> dropped_file =
            std::exchange(events.dropped_file, std::nullopt);
        bool redraw_requested = false;
        lay_out_with_glyphs(
            imgui.glyph_loader(), missing_glyphs,
            [&] {
                imgui.begin_frame();
                widgets.clear();
                Ui ui(observer != nullptr ? &widgets : nullptr, imgui.fonts().heading, &clipboard,
                      scale, &missing_glyphs);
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
        if (std::exchange(first_frame, false)) {
            // Setting up the GL driver and compiling its shaders leaves
            // freed heap behind: give it back once.
            malloc_trim(0);
        }
        if (!glfwWindowShouldClose(window.handle())) {
            wait_for_next_frame(window.handle(), pacer.next_frame());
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
