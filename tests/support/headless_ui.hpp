#pragma once

// Runs real Dear ImGui frames of `update` without a window: its own ImGui
// context with the program's fonts and dark style, a 550 x 600 display, fake
// clipboard and file dialog, and a clock the test moves. Mouse clicks, typing
// and key presses go in through ImGuiIO as the platform backend would feed them.
// A frame goes through the program's own sequence: laid out, the glyphs it
// lacked taken in, and laid out again with them.

#include <imgui.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"
#include "shaped_text/atlas_faces.hpp"
#include "shaped_text/box_line_shaping.hpp"
#include "shaped_text/label_shaping.hpp"
#include "support/fake_services.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/ui.hpp"

namespace hashgen::test_support {

class HeadlessUi {
  public:
    HeadlessUi();
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame of update; widgets() then holds what it drew (its last layout).
    void frame();
    void frames(int count);

    // Runs frames, a millisecond apart, while a file hash or an allocation
    // runs; after each frame in which it still runs, `while_running` (if
    // given) checks what was drawn. False when it still ran after `limit`.
    bool run_until_job_ends(std::chrono::milliseconds limit = std::chrono::seconds(20),
                            const std::function<void()>& while_running = {});

    // Moves the frame clock (`now`) on; ImGui's own clock is not affected.
    void advance(Clock::duration duration) { now += duration; }

    // Clicks the first widget with this text (and kind, if given), by label:
    // frame 1 lays out, frame 2 presses the mouse at its centre, frame 3
    // releases it, and the widget reports the click in frame 3. False, after
    // frame 1, when no such widget was drawn.
    bool click(std::string_view text, std::optional<WidgetKind> kind = std::nullopt);

    // Frames 2 and 3 of a click: press and release at the centre of a rect
    // taken from widgets(), for widgets that share their text.
    void click_at(WidgetRect rect);

    // Clicks the text box drawn with this id, moves the cursor to the end and
    // types the text there (one more frame). False when no such box was drawn.
    bool type_into(std::string_view id, std::string_view text);

    // Holds the key down for one frame and releases it in the next.
    void press_key(ImGuiKey key, bool ctrl = false, bool shift = false);

    // The widgets of the last frame, in drawing order.
    const WidgetRecordList& widgets() const { return widgets_; }
    // The first widget of the last frame with this text (and kind); null if none.
    const WidgetRecord* find(std::string_view text,
                             std::optional<WidgetKind> kind = std::nullopt) const;
    // The first text box of the last frame drawn with this id; null if none.
    const WidgetRecord* find_text_box(std::string_view id) const;
    std::vector<const WidgetRecord*> find_all(WidgetKind kind) const;
    // The same for a widget the test cannot go on without: when none was
    // drawn, the test fails naming what it looked for, and a blank record
    // stands in so the test program goes on with its other tests.
    const WidgetRecord& must_find(std::string_view text,
                                  std::optional<WidgetKind> kind = std::nullopt) const;
    const WidgetRecord& must_find_text_box(std::string_view id) const;
    // The n-th (from 0) widget of that kind in the last frame.
    const WidgetRecord& must_find_nth(WidgetKind kind, std::size_t n) const;
    // Whether the last frame asked for another frame at once.
    bool redraw_requested() const { return redraw_requested_; }

    // The program's fonts. As in the program, the glyphs a frame lacked are
    // taken into the atlas after it; the next frame draws them.
    const AppFonts& fonts() const { return fonts_.app_fonts; }
    const GlyphLoader& glyph_loader() const { return glyph_loader_; }
    GlyphLoader& glyph_loader() { return glyph_loader_; }
    // The most the last frame's taking in of glyphs did, and how many times
    // the frame was laid out.
    GlyphLoader::Outcome last_glyph_outcome() const { return last_glyph_outcome_; }
    int last_layouts() const { return last_layouts_; }

    // Draws this in a full-display window instead of running `update`, for
    // tests of the widget layer itself; an empty function restores `update`.
    void replace_update(std::function<void(Ui&)> draw) { replacement_ = std::move(draw); }

    AppState state;
    FakeClipboard clipboard;
    FakeFileDialog file_dialog;
    Clock::time_point now{std::chrono::hours(1)};  // the clock every frame reads
    // A file dropped on the window: handed to the next frame only, as the
    // program's drop callback does.
    std::optional<std::filesystem::path> dropped_file;

  private:
    struct ContextDeleter {
        void operator()(ImGuiContext* context) const;
    };

    void make_current() const;

    BuiltFonts fonts_;  // the context uses its atlas: declared first, outlives it
    std::unique_ptr<ImGuiContext, ContextDeleter> context_;
    GlyphLoader glyph_loader_;
    AtlasFaces shaping_faces_;
    LabelShaping label_shaping_;
    BoxLineShaping box_line_shaping_;
    MissingGlyphs missing_glyphs_;
    GlyphLoader::Outcome last_glyph_outcome_ = GlyphLoader::Outcome::Unchanged;
    int last_layouts_ = 0;
    WidgetRecordList widgets_;
    WidgetRecord missing_;  // what a failed must_find returns
    bool redraw_requested_ = false;
    std::function<void(Ui&)> replacement_;
};

}  // namespace hashgen::test_support
