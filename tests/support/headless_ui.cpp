/*
 * Drives the program's update through real ImGui frames with no window or renderer. The
 * constructor builds the fonts first, then a context over their atlas, then the glyph loader and
 * shaping objects that read from it; frame and input calls make that context current first. A
 * frame hands its work to lay_out_with_glyphs, which may lay it out more than once, and keeps the
 * widget record, redraw request and glyph outcome of the last pass. Clicks, typing and key presses
 * set ImGuiIO in one frame and undo it in the next. The find functions search the record of the
 * last frame.
 */
#include "support/headless_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "app/frame_context.hpp"
#include "app/update.hpp"
#include "fonts/app_fonts.hpp"
#include "fonts/frame_glyphs.hpp"

namespace hashgen::test_support {

void HeadlessUi::ContextDeleter::operator()(ImGuiContext* context) const {
    ImGui::DestroyContext(context);
}

// Members are built in declaration order: the context needs the atlas of fonts_, the glyph loader
// reads that atlas and the body font, the shaping faces come from the loader, and both shapers
// share those faces.
HeadlessUi::HeadlessUi()
    : fonts_(build_app_fonts(1.0f)),
      context_(ImGui::CreateContext(fonts_.atlas.get())),
      glyph_loader_(*fonts_.atlas, *fonts_.app_fonts.body),
      shaping_faces_(glyph_loader_.faces(), fonts_.app_fonts.body->FontSize),
      label_shaping_(shaping_faces_),
      box_line_shaping_(shaping_faces_) {
    make_current();
    ImGuiIO& io = ImGui::GetIO();
    // With no ini or log file, a test run reads and writes no settings on disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(550.0f, 600.0f);
    io.DeltaTime = 1.0f / 60.0f;
    // Clicks in a test come a few frames apart; none of them is a double click.
    io.MouseDoubleClickTime = 0.0f;
    // An identity key map lets press_key index KeysDown by the ImGuiKey itself.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
        io.KeyMap[key] = key;
    }
    ImGui::StyleColorsDark();
}

HeadlessUi::~HeadlessUi() = default;

void HeadlessUi::make_current() const {
    ImGui::SetCurrentContext(context_.get());
}

void HeadlessUi::frame() {
    make_current();
    // Taken out of dropped_file so only this frame sees the drop; inside the layout it is
    // exchanged again, so when the frame is laid out a second time only the first pass gets the
    // file.
    std::optional<std::filesystem::path> drop = std::exchange(dropped_file, std::nullopt);
    const FrameGlyphs glyphs = lay_out_with_glyphs(
        glyph_loader_, missing_glyphs_,
        [&] {
            ImGui::NewFrame();
            // Cleared at each pass, so after a frame the record holds only the last layout.
            widgets_.clear();
            Ui ui(&widgets_, fonts_.app_fonts.heading, &clipboard, 1.0f, &missing_glyphs_);
            ui.shape_labels(label_shaping_, glyph_loader_.glyphs_by_index());
            ui.shape_box_lines(box_line_shaping_);
            FrameContext context{ui, clipboard, file_dialog, now};
            context.dropped_file = std::exchange(drop, std::nullopt);
            if (replacement_) {
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
                ImGui::Begin("##replacement", nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                replacement_(ui);
                ImGui::End();
            } else {
                update(state, context);
            }
            // Read from the last pass, like the widget record.
            redraw_requested_ = context.redraw_requested;
            ImGui::Render();
        },
        [] {});  // nothing to upload without a renderer
    last_glyph_outcome_ = glyphs.outcome;
    last_layouts_ = glyphs.layouts;
}

void HeadlessUi::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

bool HeadlessUi::run_until_job_ends(std::chrono::milliseconds limit,
                                    const std::function<void()>& while_running) {
    // The deadline is checked before each frame, so a job still running at the limit makes the
    // call return false without drawing again.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (state.is_hashing || state.is_allocating) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // The sleep gives the worker thread time between frames, in which update polls its
        // channels.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
        if (while_running && (state.is_hashing || state.is_allocating)) {
            while_running();
        }
    }
    return true;
}

void HeadlessUi::click_at(WidgetRect rect) {
    make_current();
    // The central panel sits at the display's origin, so window coordinates
    // are screen coordinates.
    ImGuiIO& io = ImGui::GetIO();
    // For example, a rect at (10, 20) sized 100 x 30 is pressed at (60, 35).
    io.MousePos = ImVec2(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f);
    // Down in one frame and up in the next, so ImGui sees a press and then a release, which a
    // button reports as a click.
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
}

bool HeadlessUi::click(std::string_view text, std::optional<WidgetKind> kind) {
    // A fresh frame first, so the search and the rect come from the current state rather than an
    // older record.
    frame();
    const WidgetRecord* widget = find(text, kind);
    if (widget == nullptr) {
        return false;
    }
    click_at(widget->rect);
    return true;
}

bool HeadlessUi::type_into(std::string_view id, std::string_view text) {
    frame();
    const WidgetRecord* box = find_text_box(id);
    if (box == nullptr) {
        return false;
    }
    click_at(box->rect);
    // Ctrl+End moves the cursor to the end of the whole text, also in a multi-line box; the click
    // alone may leave it mid-text.
    press_key(ImGuiKey_End, true);
    // The characters queue in ImGuiIO and go into the focused box in the next frame.
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
    frame();
    return true;
}

void HeadlessUi::press_key(ImGuiKey key, bool ctrl, bool shift) {
    make_current();
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeysDown[key] = true;
    frame();
    io.KeysDown[key] = false;
    io.KeyCtrl = false;
    io.KeyShift = false;
    frame();
}

const WidgetRecord* HeadlessUi::find(std::string_view text, std::optional<WidgetKind> kind) const {
    const auto found =
        std::find_if(widgets_.begin(), widgets_.end(), [&](const WidgetRecord& widget) {
            return widget.text == text && (!kind || widget.kind == *kind);
        });
    // The pointer points into widgets_, which the next frame clears, so it holds only until then.
    return found == widgets_.end() ? nullptr : &*found;
}

const WidgetRecord* HeadlessUi::find_text_box(std::string_view id) const {
    const auto found =
        std::find_if(widgets_.begin(), widgets_.end(), [&](const WidgetRecord& widget) {
            return (widget.kind == WidgetKind::TextBox ||
                    widget.kind == WidgetKind::MultilineTextBox) &&
                   widget.id == id;
        });
    return found == widgets_.end() ? nullptr : &*found;
}

const WidgetRecord& HeadlessUi::must_find(std::string_view text,
                                          std::optional<WidgetKind> kind) const {
    if (const WidgetRecord* widget = find(text, kind)) {
        return *widget;
    }
    ADD_FAILURE() << "no widget \"" << text << "\" in the last frame";
    // A blank record comes back, so the caller can still read its fields after the failure is
    // recorded.
    return missing_;
}

const WidgetRecord& HeadlessUi::must_find_text_box(std::string_view id) const {
    if (const WidgetRecord* box = find_text_box(id)) {
        return *box;
    }
    ADD_FAILURE() << "no text box \"" << id << "\" in the last frame";
    return missing_;
}

const WidgetRecord& HeadlessUi::must_find_nth(WidgetKind kind, std::size_t n) const {
    const std::vector<const WidgetRecord*> found = find_all(kind);
    if (n < found.size()) {
        return *found[n];
    }
    // With n = 2 and two widgets of the kind drawn, the message reads "has 2 ... not 3".
    ADD_FAILURE() << "the last frame has " << found.size() << " widgets of kind "
                  << static_cast<int>(kind) << ", not " << n + 1;
    return missing_;
}

std::vector<const WidgetRecord*> HeadlessUi::find_all(WidgetKind kind) const {
    std::vector<const WidgetRecord*> found;
    for (const WidgetRecord& widget : widgets_) {
        if (widget.kind == kind) {
            found.push_back(&widget);
        }
    }
    return found;
}

}  // namespace hashgen::test_support
