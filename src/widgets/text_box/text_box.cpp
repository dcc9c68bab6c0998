#include "widgets/text_box/text_box.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

#include "widgets/clipboard.hpp"
#include "widgets/missing_glyphs.hpp"
#include "widgets/text_box/box_memory.hpp"
#include "widgets/text_box/glyph_run.hpp"
#include "widgets/text_box/line_shaper.hpp"
#include "widgets/text_box/shaped_lines_in_sight.hpp"
#include "widgets/text_box/text_box_keys.hpp"
#include "widgets/text_box/text_box_mouse.hpp"
#include "widgets/text_box/text_box_view.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/utf8_count.hpp"

namespace hashgen {

namespace {

// Layout per frame while a text is laid out anew: a few milliseconds (about
// 13 ms of CJK on a core of this kind of machine).
constexpr std::size_t kLayoutBytesPerFrame = std::size_t{2} << 20;

// The keys a focused box takes, and what they are to it.
struct KeyBinding {
    ImGuiKey key;
    BoxKey box_key;
};
constexpr KeyBinding kKeys[] = {
    {ImGuiKey_LeftArrow, BoxKey::Left},
    {ImGuiKey_RightArrow, BoxKey::Right},
    {ImGuiKey_UpArrow, BoxKey::Up},
    {ImGuiKey_DownArrow, BoxKey::Down},
    {ImGuiKey_Home, BoxKey::Home},
    {ImGuiKey_End, BoxKey::End},
    {ImGuiKey_PageUp, BoxKey::PageUp},
    {ImGuiKey_PageDown, BoxKey::PageDown},
    {ImGuiKey_Backspace, BoxKey::Backspace},
    {ImGuiKey_Delete, BoxKey::Delete},
    {ImGuiKey_Enter, BoxKey::Enter},
    {ImGuiKey_KeyPadEnter, BoxKey::Enter},
    {ImGuiKey_Insert, BoxKey::Insert},
    {ImGuiKey_A, BoxKey::A},
    {ImGuiKey_C, BoxKey::C},
    {ImGuiKey_V, BoxKey::V},
    {ImGuiKey_X, BoxKey::X},
    {ImGuiKey_Y, BoxKey::Y},
    {ImGuiKey_Z, BoxKey::Z},
};

// The toolkit's caret blink: shown 0.8 s of every 1.2 s, and for a moment
// more after each move (kCaretMoved).
bool caret_shown(float time) {
    return !ImGui::GetIO().ConfigInputTextCursorBlink || time <= 0.0f ||
           std::fmod(time, 1.2f) <= 0.8f;
}

// Keeps the arrows, Home/End, the page keys and Escape from the toolkit's
// keyboard navigation while the box has the keyboard, as its editor does.
void claim_keys(ImGuiContext& g, bool multiline) {
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
    if (multiline) {
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    }
    g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
    g.ActiveIdUsingKeyInputMask |= (ImU64{1} << ImGuiKey_Home) | (ImU64{1} << ImGuiKey_End);
    if (multiline) {
        g.ActiveIdUsingKeyInputMask |=
            (ImU64{1} << ImGuiKey_PageUp) | (ImU64{1} << ImGuiKey_PageDown);
    }
}

// Characters between two offsets (on character boundaries), for the record.
std::size_t count_chars(std::string_view text, std::size_t from, std::size_t to) {
    return utf8_characters(text.substr(from, to - from));
}

// Characters before `at` (a character boundary), counted on from `count`
// while no edit since it came before its place; the place is then kept a
// little behind `at`, so typing and Backspace at the caret leave it
// standing and each frame counts a few kilobytes, however long the text.
std::size_t chars_before(CharCount& count, const TextModel& model, std::size_t at) {
    constexpr std::size_t kBehind = std::size_t{64} << 10;
    const std::string_view text = model.text();
    if (count.version != model.version()) {
        const std::deque<TextChange>& changes = model.changes();
        bool holds =
            count.version != 0 && !changes.empty() && changes.front().version <= count.version + 1;
        for (const TextChange& change : changes) {
            if (holds && change.version > count.version) {
                holds = !change.whole && change.at >= count.at;
            }
        }
        if (!holds || count.at > text.size()) {
            count.at = 0;
            count.chars = 0;
        }
        count.version = model.version();
    }
    const std::size_t chars = at >= count.at ? count.chars + count_chars(text, count.at, at)
                                             : count.chars - count_chars(text, at, count.at);
    if (count.at > at || at - count.at > 2 * kBehind) {
        std::size_t place = at > kBehind ? at - kBehind : 0;
        while (place > 0 && (static_cast<unsigned char>(text[place]) & 0xC0) == 0x80) {
            --place;
        }
        count.chars = chars - count_chars(text, place, at);
        count.at = place;
    }
    return chars;
}

// The edits since the box's last few records, in characters, as the model
// told them (it counts while the box is recorded), from the last change it
// could not tell so (a write from outside, a change made while not
// counting): a reader that saw the text at that version or later takes the
// edits it has not seen, each by its version; an earlier one compares
// texts. A frame can be laid out more than once (again once new glyphs are
// in) and only its last layout's record is kept: the edits go back past the
// records of the frame's other layouts.
void record_edits(BoxMemory& memory, TextBoxOutcome& outcome) {
    constexpr std::size_t kLastInsertedBytes = std::size_t{64} << 10;
    const TextModel& model = *memory.model;
    auto& recorded = memory.recorded_versions;
    const auto oldest = std::find_if(recorded.begin(), recorded.end(),
                                     [](std::uint64_t version) { return version != 0; });
    const std::uint64_t since = oldest == recorded.end() ? 0 : *oldest;
    std::rotate(recorded.begin(), recorded.begin() + 1, recorded.end());
    recorded.back() = model.version();
    const std::deque<TextChange>& changes = model.changes();
    // Changes older than those kept are not known.
    std::uint64_t from = changes.empty() ? model.version() : changes.front().version - 1;
    from = std::max(from, since);
    const TextChange* last = nullptr;
    for (const TextChange& change : changes) {
        if (change.version <= from) {
            continue;
        }
        if (change.whole || change.at_chars < 0) {
            from = change.version;
            outcome.edits.clear();
            last = nullptr;
            continue;
        }
        outcome.edits.push_back({change.version, change.at_chars, change.removed_chars,
                                 change.inserted_chars, change.removed_text, change.inserted_text});
        last = &change;
    }
    outcome.text_version = model.version();
    outcome.edits_from = from;
    outcome.edits_known = from != 0;
    // The last edit's inserted bytes are still in the text as it put them.
    if (last != nullptr && last->inserted > TextChange::kTextBytes &&
        last->inserted <= kLastInsertedBytes) {
        outcome.edits.back().inserted_text = model.text().substr(last->at, last->inserted);
    }
}

// The line under a point and the caret stop nearest it.
std::size_t offset_at_point(BoxMemory& memory, const TextMetrics& metrics, const View& view,
                            ImVec2 point, std::size_t shown_line) {
    TextModel& model = *memory.model;
    const TextLayout& layout = memory.layout;
    const std::size_t count = std::max<std::size_t>(1, layout.line_count());
    std::size_t line = shown_line;
    if (memory.multiline) {
        const float row = std::floor((point.y - view.origin.y) / view.line_height);
        line = static_cast<std::size_t>(std::clamp(row, 0.0f, static_cast<float>(count - 1)));
    }
    if (count == 0 || layout.line_start(line) > model.text().size()) {
        return model.text().size();
    }
    const ShapedPlace place = shape_in_sight(memory, metrics, view, line);
    if (place.shaped != nullptr) {
        return hit_shaped(memory, view, line, place, point.x - view.origin.x);
    }
    return layout.hit(metrics, model.text(), model.breaks(), line, point.x - view.origin.x);
}

// The text's lines in sight as the layout stands: lays it out anew for a new
// font, width or box, follows the model's edits, and goes on with a text
// not laid out yet. A multi-line box wraps beside a scrollbar once its text
// is taller than it, as the unfocused box always has.
void update_layout(BoxMemory& memory, const TextMetrics& metrics, float frame_width,
                   std::size_t visible) {
    const ImGuiContext& g = *GImGui;
    const ImFont* font = g.Font;
    TextModel& model = *memory.model;
    const std::string_view text = model.text();
    const float padding = 2.0f * g.Style.FramePadding.x;
    const auto width = [&](bool scrollbar) {
        return frame_width - padding - (scrollbar ? g.Style.ScrollbarSize : 0.0f);
    };
    if (memory.font != font || memory.font_size != g.FontSize ||
        memory.glyph_count != font->Glyphs.Size ||
        memory.glyph_surface != font->MetricsTotalSurface || memory.box_width != frame_width) {
        memory.font = font;
        memory.font_size = g.FontSize;
        memory.glyph_count = font->Glyphs.Size;
        memory.glyph_surface = font->MetricsTotalSurface;
        memory.box_width = frame_width;
        memory.scrollbar = false;
        memory.scrollbar_version = 0;
        memory.layout.reset(text, width(false), memory.multiline);
    }
    TextLayout& layout = memory.layout;
    const auto follow = [&] {
        layout.follow(metrics, text, model.version(), model.changes(), kLayoutBytesPerFrame);
    };
    follow();
    if (!memory.multiline) {
        if (!layout.exact()) {
            layout.work(metrics, text, kLayoutBytesPerFrame);
        }
        return;
    }
    if (!memory.scrollbar && layout.line_count() > visible) {
        memory.scrollbar = true;
        layout.reset(text, width(true), true);
        follow();
    } else if (memory.scrollbar && layout.exact() && memory.scrollbar_version != model.version() &&
               layout.line_count() <= 2 * visible + 2) {
        // Shorter now: without the scrollbar, would it fit?
        memory.scrollbar_version = model.version();
        if (layout.line_count() <= visible ||
            wrap_line_starts(metrics, text, width(false), visible + 1).size() <= visible) {
            memory.scrollbar = false;
            layout.reset(text, width(false), true);
            follow();
        }
    }
    if (!layout.exact()) {
        layout.work(metrics, text, kLayoutBytesPerFrame);
    }
}

// The height of the whole text in lines: while the layout is unfinished,
// the rest is reckoned at the density of what is done.
float content_lines(const TextLayout& layout, std::size_t text_size) {
    const auto known = static_cast<float>(layout.line_count());
    const std::size_t covered = layout.covered();
    if (covered >= text_size || covered == 0) {
        return known;
    }
    return known + static_cast<float>(text_size - covered) * known / static_cast<float>(covered);
}

// The keys and typed characters of this frame. Returns whether the text
// changed; the layout follows each edit before the next key reads it.
void handle_keyboard(ImGuiContext& g, BoxMemory& memory, const TextMetrics& metrics,
                     const View& view, Clipboard* clipboard, bool typing_allowed,
                     bool keys_allowed) {
    ImGuiIO& io = g.IO;
    TextModel& model = *memory.model;
    const auto moved = [&] {
        memory.caret_time = kCaretMoved;
        memory.follow_caret = true;
    };
    const auto follow = [&] {
        memory.layout.follow(metrics, model.text(), model.version(), model.changes());
    };
    // Characters first, as the toolkit's editor takes them: what an input
    // method committed in the frame of a key comes before the key.
    const bool shortcut = io.KeyCtrl && !io.KeyAlt;  // AltGr is Ctrl+Alt: it types
    if (io.InputQueueCharacters.Size > 0) {
        if (typing_allowed && !shortcut) {
            const std::u32string_view queued(
                reinterpret_cast<const char32_t*>(io.InputQueueCharacters.Data),
                static_cast<std::size_t>(io.InputQueueCharacters.Size));
            if (model.type(typed_text(queued, memory.multiline, io.KeyShift))) {
                follow();
                memory.goal_x.reset();
                moved();
            }
        }
        io.InputQueueCharacters.resize(0);
    }
    if (!keys_allowed) {
        return;
    }
    if (ImGui::IsKeyPressedMap(ImGuiKey_Escape)) {
        ImGui::ClearActiveID();
        return;
    }
    const KeyTarget target{model,        memory.layout, metrics, clipboard, memory.multiline,
                           view.visible, &memory.goal_x};
    for (const KeyBinding& binding : kKeys) {
        if (!ImGui::IsKeyPressedMap(binding.key, true)) {
            continue;
        }
        const KeyResult result = press_key(target, {binding.box_key, io.KeyCtrl, io.KeyShift});
        if (result == KeyResult::Edited) {
            follow();
        }
        if (result == KeyResult::Leave) {
            ImGui::ClearActiveID();
            return;
        }
        if (result != KeyResult::Ignored) {
            moved();
        }
    }
}

// Scrolls so that the caret is in sight: a multi-line box down to its line,
// a one-line box sideways by a quarter of its width at a time. False while
// the caret's place is not laid out yet.
bool scroll_to_caret(BoxMemory& memory, const TextMetrics& metrics, View& view, float& scroll_y,
                     float inner_width) {
    const TextModel& model = *memory.model;
    if (model.caret() > memory.layout.covered() && !memory.layout.exact()) {
        return false;
    }
    const TextLayout::Caret caret = memory.layout.caret(metrics, model.text(), model.caret());
    if (memory.multiline) {
        const float top = static_cast<float>(caret.line) * view.line_height;
        const float inner = view.inner_height;
        if (top < scroll_y) {
            scroll_y = top;
        } else if (top + view.line_height > scroll_y + inner) {
            scroll_y = top + view.line_height - inner;
        }
        return true;
    }
    // Where a shaped line draws the caret.
    float x = caret.x;
    const ShapedPlace place = shape_in_sight(memory, metrics, view, caret.line);
    if (place.contains(model.caret()) && place.begin == memory.layout.line_start(caret.line)) {
        x = place.x + view.shaper->caret(*place.shaped, model.caret() - place.begin).strong;
    }
    const float step = inner_width * 0.25f;
    if (x < memory.scroll_x) {
        memory.scroll_x = std::floor(std::max(0.0f, x - step));
    } else if (x - inner_width >= memory.scroll_x) {
        memory.scroll_x = std::floor(x - inner_width + step);
    }
    return true;
}

// A line drawn one character at a time, left to right, from the first
// character in sight and no further than the box shows (a line of blanks or
// marks never reaches its edge).
void draw_plain_line(BoxMemory& memory, const TextMetrics& metrics, const View& view,
                     const LineInSight& line, const LineColours& colours, ImDrawList& draw,
                     const TextBoxOptions& options) {
    const ImGuiContext& g = *GImGui;
    const TextLayout& layout = memory.layout;
    const std::string_view text = memory.model->text();
    const Selection selection = memory.model->selection();
    const float left = view.clip.Min.x - view.origin.x;  // in the line's pixels
    const float right = view.clip.Max.x - view.origin.x;
    TextLayout::Place from{line.begin, 0};
    if (left > 0.0f) {
        from = layout.seek(metrics, text, line.index, left);
    }
    const std::size_t stop = std::min(line.end, from.offset + kMaxDrawnLineBytes);
    const GlyphRun run =
        shape_run(metrics, text, from.offset, stop, TextMetrics::pixels(from.x), right);
    const float run_x = TextMetrics::pixels(from.x);
    float run_width = 0.0f;
    if (!run.glyphs.empty()) {
        const RunGlyph& last_glyph = run.glyphs.back();
        run_width = last_glyph.x + last_glyph.advance - run_x;
    }
    if (line.selected) {
        const std::size_t a = std::max(selection.from(), line.begin);
        const std::size_t b = std::min(selection.to(), line.end);
        float x0 = a <= from.offset ? run_x : TextMetrics::pixels(layout.x_of(metrics, text, a));
        float x1 = b <= from.offset ? run_x : TextMetrics::pixels(layout.x_of(metrics, text, b));
        x0 = std::max(x0, left - 1.0f);
        x1 = std::min(x1, right + 1.0f);
        if (line.past_end) {
            x1 += colours.past_end;
        }
        if (x1 > x0) {
            draw.AddRectFilled(ImVec2(view.origin.x + x0, line.y),
                               ImVec2(view.origin.x + x1, line.y + view.line_height),
                               colours.selected);
        }
    }
    const std::string_view drawn = text.substr(run.begin, run.end - run.begin);
    if (options.missing != nullptr) {
        options.missing->note(drawn, *g.Font);
    }
    if (!drawn.empty()) {
        draw.AddText(g.Font, g.FontSize, ImVec2(view.origin.x + run_x, line.y), colours.text,
                     drawn.data(), drawn.data() + drawn.size());
    }
    if (options.lines != nullptr) {
        const ImVec2 window_pos = view.window_pos;
        WidgetLine& recorded = options.lines->emplace_back();
        recorded.text = std::string(drawn);
        recorded.rect = {view.origin.x + run_x - window_pos.x, line.y - window_pos.y, run_width,
                         view.line_height};
        recorded.glyphs.reserve(run.glyphs.size());
        for (const RunGlyph& glyph : run.glyphs) {
            recorded.glyphs.push_back(
                {glyph.offset, view.origin.x + glyph.x - window_pos.x, glyph.advance});
        }
    }
}

// Where the caret is drawn: a line and, on a shaped line, its strong and
// weak places apart.
struct CaretPlace {
    std::size_t line = 0;
    float strong = 0.0f;  // pixels from the view's origin
    float weak = 0.0f;
};

// Draws the lines in sight, the selection on them and the caret.
void draw_text(BoxMemory& memory, const TextMetrics& metrics, const View& view, std::size_t first,
               std::size_t last, bool focused, ImDrawList& draw, const TextBoxOptions& options) {
    const ImGuiContext& g = *GImGui;
    const TextModel& model = *memory.model;
    const TextLayout& layout = memory.layout;
    const std::string_view text = model.text();
    const Selection selection = model.selection();
    LineColours colours;
    colours.text = ImGui::GetColorU32(ImGuiCol_Text);
    // A box without the keyboard keeps its selection, dimmed, as GTK's do.
    colours.selected = ImGui::GetColorU32(ImGuiCol_TextSelectedBg, focused ? 1.0f : 0.5f);
    // A selection going on past the line's end shows a little more.
    colours.past_end = g.FontSize * 0.4f;
    const bool caret_drawn = focused && caret_shown(memory.caret_time) &&
                             (model.caret() <= layout.covered() || layout.exact());
    CaretPlace caret;
    if (caret_drawn) {
        const TextLayout::Caret at = layout.caret(metrics, text, model.caret());
        caret = {at.line, at.x, at.x};
    }
    draw.PushClipRect(view.clip.Min, view.clip.Max, true);
    for (std::size_t index = first; index < last; ++index) {
        LineInSight line;
        line.index = index;
        line.begin = layout.line_start(index);
        if (line.begin > text.size()) {
            break;
        }
        line.end = layout.line_end(text, index);
        line.y = view.origin.y + static_cast<float>(index) * view.line_height;
        line.selected = !selection.empty() && selection.from() <= line.end &&
                        selection.to() >= line.begin &&
                        !(selection.to() == line.begin && line.begin != 0 && index > 0 &&
                          selection.from() < line.begin);
        line.past_end = line.selected && selection.to() > line.end;
        const ShapedPlace place = shape_in_sight(memory, metrics, view, index);
        if (place.shaped == nullptr) {
            draw_plain_line(memory, metrics, view, line, colours, draw, options);
            continue;
        }
        draw_shaped_line(model, view, line, place, colours, draw, options.lines);
        if (caret_drawn && caret.line == index && place.contains(model.caret())) {
            const ShapedCaret at = view.shaper->caret(*place.shaped, model.caret() - place.begin);
            caret.strong = place.x + at.strong;
            caret.weak = place.x + at.weak;
        }
    }
    if (caret_drawn) {
        const float y = view.origin.y + static_cast<float>(caret.line) * view.line_height;
        const auto bar = [&](float at, float bottom) {
            const float x = std::floor(view.origin.x + at) + 0.5f;
            draw.AddLine(ImVec2(x, y + 0.5f), ImVec2(x, y + bottom), colours.text);
        };
        bar(caret.strong, view.line_height - 1.5f);
        // Split, as GTK draws it: the weak caret (where text of the other
        // direction would go) shorter beside the strong one.
        if (std::fabs(caret.weak - caret.strong) >= 1.0f) {
            bar(caret.weak, std::floor(view.line_height * 0.5f));
        }
    }
    draw.PopClipRect();
}

// The byte where character `offset` starts; past the end: the end.
std::size_t byte_of_char(std::string_view text, long offset) {
    std::size_t at = 0;
    for (long seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == offset) {
            break;
        }
    }
    return offset <= 0 ? 0 : at;
}

}  // namespace

void select_in_text_box(unsigned int id, std::string& field, long anchor, long caret) {
    BoxMemory& memory = box_memory(id);
    if (!memory.model) {
        memory.model = std::make_unique<TextModel>(field);
    } else {
        memory.model->attach(field);
    }
    memory.model->set_selection(byte_of_char(field, anchor), byte_of_char(field, caret));
    memory.goal_x.reset();
    memory.caret_time = 0.0f;
    memory.follow_caret = true;
}

TextBoxOutcome draw_text_box(const TextBoxOptions& options, std::string& field) {
    TextBoxOutcome outcome;
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = g.IO;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return outcome;
    }
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(options.label);
    BoxMemory& memory = box_memory(id);
    if (!memory.model) {
        memory.model = std::make_unique<TextModel>(field);
    } else {
        memory.model->attach(field);
    }
    memory.multiline = options.multiline;
    TextModel& model = *memory.model;
    model.count_characters(options.count_caret);
    const TextMetrics metrics(*g.Font, g.FontSize);
    const float line_height = g.FontSize;

    const float height =
        options.multiline
            ? static_cast<float>(options.visible_lines) * line_height + 2.0f * style.FramePadding.y
            : ImGui::GetFrameHeight();
    const ImVec2 frame_size =
        ImGui::CalcItemSize(ImVec2(0.0f, height), ImGui::CalcItemWidth(), height);
    const ImVec2 start = window->DC.CursorPos;
    const ImRect frame(start, ImVec2(start.x + frame_size.x, start.y + frame_size.y));
    if (options.multiline) {
        ImGui::BeginGroup();
    }
    ImGui::ItemSize(frame, style.FramePadding.y);
    // Inputable: Tab stops here, and the toolkit then activates this id.
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable)) {
        if (options.multiline) {
            ImGui::EndGroup();
        }
        return outcome;
    }
    const bool tabbed =
        (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0 ||
        (g.ActiveId != id &&
         (g.NavActivateInputId == id ||
          (g.NavActivateId == id && g.NavInputSource == ImGuiInputSource_Keyboard)));

    View view;
    view.line_height = line_height;
    if (options.shaper != nullptr && options.painter != nullptr) {
        view.shaper = options.shaper;
        view.painter = options.painter;
    }
    view.window_pos = window->Pos;
    view.inner_height = frame_size.y - 2.0f * style.FramePadding.y;
    view.visible =
        static_cast<std::size_t>(std::max(1.0f, std::floor(view.inner_height / line_height)));
    update_layout(memory, metrics, frame_size.x, view.visible);
    TextLayout& layout = memory.layout;

    ImGuiWindow* draw_window = window;
    float scroll_y = 0.0f;
    if (options.multiline) {
        window->DC.CursorPos = start;
        // The look of the toolkit's own multi-line box.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.FrameRounding);
        ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.FrameBorderSize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        const std::string child_label = std::string(options.label) + "/text";
        const ImGuiWindowFlags flags =
            ImGuiWindowFlags_NoMove | (memory.scrollbar ? ImGuiWindowFlags_AlwaysVerticalScrollbar
                                                        : ImGuiWindowFlags_NoScrollbar);
        ImGui::BeginChildEx(child_label.c_str(), window->GetID(child_label.c_str()), frame_size,
                            true, flags);
        ImGui::PopStyleVar(3);
        ImGui::PopStyleColor();
        draw_window = ImGui::GetCurrentWindow();
        scroll_y = draw_window->Scroll.y;
    } else {
        ImGui::RenderNavHighlight(frame, id);
        ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true,
                           style.FrameRounding);
    }
    const float inner_width = frame_size.x - 2.0f * style.FramePadding.x -
                              (options.multiline && memory.scrollbar ? style.ScrollbarSize : 0.0f);
    view.inner_width = inner_width;
    // The text area (the frame without its scrollbar).
    const ImRect area(
        frame.Min, ImVec2(frame.Min.x + frame_size.x -
                              (options.multiline && memory.scrollbar ? style.ScrollbarSize : 0.0f),
                          frame.Max.y));
    const bool hovered = ImGui::ItemHoverable(frame, id) && area.Contains(io.MousePos);
    if (hovered) {
        g.MouseCursor = ImGuiMouseCursor_TextInput;
    }

    // Focus: a click or Tab takes the keyboard; a click elsewhere or Escape
    // lets it go.
    const bool clicked = hovered && io.MouseClicked[0];
    if (g.ActiveId != id && (clicked || tabbed)) {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
        claim_keys(g, options.multiline);
        memory.caret_time = kCaretMoved;
        memory.drag = DragUnit::None;
        if (tabbed && !options.multiline) {
            model.select_all();  // as a one-line box does when tabbed into
        }
    } else if (g.ActiveId == id && io.MouseClicked[0] && !hovered) {
        ImGui::ClearActiveID();
    }
    bool focused = g.ActiveId == id;
    if (focused) {
        // Other widgets take clicks while it has the keyboard.
        g.ActiveIdAllowOverlap = !io.MouseDown[0];
        g.WantTextInputNextFrame = 1;
    }

    // The one-line box shows the line of its caret (a pasted line feed
    // makes more than one).
    std::size_t shown_line = 0;
    if (!options.multiline && layout.line_count() > 1) {
        shown_line = layout.line_of(model.caret());
    }
    const auto place_view = [&] {
        if (options.multiline) {
            view.origin = ImVec2(draw_window->Pos.x + style.FramePadding.x,
                                 draw_window->Pos.y + style.FramePadding.y - scroll_y);
            view.clip = ImRect(
                draw_window->Pos.x, draw_window->Pos.y,
                draw_window->Pos.x + frame_size.x - (memory.scrollbar ? style.ScrollbarSize : 0.0f),
                draw_window->Pos.y + frame_size.y);
            view.clip.ClipWith(draw_window->ClipRect);
        } else {
            view.origin = ImVec2(
                frame.Min.x + style.FramePadding.x - memory.scroll_x,
                frame.Min.y + style.FramePadding.y - static_cast<float>(shown_line) * line_height);
            view.clip = ImRect(frame.Min.x + style.FramePadding.x, frame.Min.y,
                               frame.Max.x - style.FramePadding.x, frame.Max.y);
            view.clip.ClipWith(window->ClipRect);
        }
    };
    place_view();

    // The mouse.
    if (focused && clicked) {
        click(memory, offset_at_point(memory, metrics, view, io.MousePos, shown_line),
              io.MouseClickedCount[0], io.KeyShift);
    } else if (focused && memory.drag != DragUnit::None && io.MouseDown[0]) {
        const bool outside = io.MousePos.y < area.Min.y || io.MousePos.y >= area.Max.y ||
                             io.MousePos.x < area.Min.x || io.MousePos.x >= area.Max.x;
        if (outside || io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f) {
            drag_to(memory, offset_at_point(memory, metrics, view, io.MousePos, shown_line));
            memory.follow_caret = true;
            memory.caret_time = kCaretMoved;
        }
        // Past the edge the text scrolls on while the button is held.
        outcome.wants_more_frames = outside;
    }
    if (!io.MouseDown[0]) {
        memory.drag = DragUnit::None;
    }
    if (hovered && io.MouseClicked[2] && options.clipboard != nullptr) {
        // A middle click pastes PRIMARY where it points.
        model.set_caret(offset_at_point(memory, metrics, view, io.MousePos, shown_line), false);
        if (paste_text(model, options.clipboard->get_primary())) {
            layout.follow(metrics, model.text(), model.version(), model.changes());
        }
        memory.caret_time = kCaretMoved;
    }

    // The keyboard: typing also in the frame the box was clicked into (not
    // tabbed into: the Tab's own character), keys from the next frame on.
    focused = g.ActiveId == id;
    if (focused) {
        handle_keyboard(g, memory, metrics, view, options.clipboard, !tabbed,
                        !g.ActiveIdIsJustActivated);
        focused = g.ActiveId == id;
    }
    if (focused && options.clipboard != nullptr && !io.MouseDown[0]) {
        offer_primary(memory, id, *options.clipboard);
    } else if (!focused && options.clipboard != nullptr && model.selection().empty()) {
        offer_primary(memory, id, *options.clipboard);
    }
    if (!layout.exact()) {
        outcome.wants_more_frames = true;
    }

    // Scrolled to the caret when it moved or the text changed, then drawn.
    if (memory.drawn_version != model.version()) {
        memory.drawn_version = model.version();
        memory.follow_caret = true;
    }
    if (memory.follow_caret) {
        memory.follow_caret = !scroll_to_caret(memory, metrics, view, scroll_y, inner_width);
    }
    if (focused) {
        memory.caret_time += io.DeltaTime;
    }
    const float lines_total = content_lines(layout, model.text().size());
    if (options.multiline) {
        const float content = lines_total * line_height + 2.0f * style.FramePadding.y;
        scroll_y = std::clamp(scroll_y, 0.0f, std::max(0.0f, content - frame_size.y));
        draw_window->Scroll.y = scroll_y;
        ImGui::Dummy(ImVec2(1.0f, content));
    }
    shown_line = 0;
    if (!options.multiline && layout.line_count() > 1) {
        shown_line = layout.line_of(model.caret());
    }
    place_view();
    std::size_t first = shown_line;
    std::size_t last = shown_line + 1;
    if (options.multiline) {
        first = static_cast<std::size_t>(std::max(0.0f, std::floor(scroll_y / line_height)));
        last = first + view.visible + 2;
    }
    last = std::min(last, layout.line_count());
    draw_text(memory, metrics, view, first, last, focused, *draw_window->DrawList, options);

    if (options.multiline) {
        ImGui::EndChild();
        ImGui::EndGroup();
    }
    outcome.focused = focused;
    if (options.count_caret) {
        record_edits(memory, outcome);
    }
    if (options.count_caret && focused) {
        outcome.caret = static_cast<int>(chars_before(memory.caret_count, model, model.caret()));
        // The caret's place is where the next edit most likely is.
        model.characters_at(memory.caret_count.at, static_cast<long>(memory.caret_count.chars));
        const int anchor =
            static_cast<int>(chars_before(memory.anchor_count, model, model.selection().anchor));
        outcome.selection_start = std::min(outcome.caret, anchor);
        outcome.selection_end = std::max(outcome.caret, anchor);
    }
    return outcome;
}

}  // namespace hashgen
