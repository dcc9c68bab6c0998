// Editing a box's text: random typing, pastes, deletions, undos, redos,
// caret moves and writes from outside, through the text model and the
// layout that follows it, against plain std::string oracles. After every
// step: the text is what the step should make of the text before it, the
// line index and the caret are sound (carets on cluster boundaries), and
// the layout, once finished, has the line starts of a fresh wrap. Undoing
// everything gives back the text as it was after the last write from outside.
// Input: one byte for the width, one for how far the layout goes per piece
// (its top two bits: how many lines and snapshots a block holds, few to
// cross block boundaries often), one for how often it takes snapshots, 16
// for character widths, then steps. A line index of blocks of two lines
// follows each step's change too, and the step's changes as the model tells
// them in characters (for a screen reader), replayed on the text before it,
// give the text after it.

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_font_widths.hpp"
#include "widgets/text_box/line_index.hpp"
#include "widgets/text_box/text_layout.hpp"
#include "widgets/text_box/text_model.hpp"
#include "widgets/text_box/text_wrap.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace {

using hashgen::TextModel;
using hashgen::fuzz::set_widths;

void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

constexpr std::size_t kHeader = 19;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}
    bool empty() const { return at_ >= end_; }
    std::uint8_t byte() { return at_ < end_ ? *at_++ : 0; }
    std::string bytes(std::size_t most) {
        const std::size_t count =
            std::min<std::size_t>(byte() % (most + 1), static_cast<std::size_t>(end_ - at_));
        std::string out(reinterpret_cast<const char*>(at_), count);
        at_ += count;
        return out;
    }

  private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Pieces that make clusters and words interesting.
const char* const kPieces[] = {"e\u0301",
                               "\U0001F1E9\U0001F1EA",
                               "\U0001F468\u200D\U0001F469",
                               "\r\n",
                               "\u3000",
                               "\u0915\u093F",
                               "  ",
                               "\t",
                               "word",
                               "\u093E",
                               "\u200D",
                               "\U0001F1EF",
                               "\U0001F44D\U0001F3FD",
                               "\u0E1B\u0E23\u0E30\u0E40\u0E17\u0E28",  // Thai words
                               "\u0E44\u0E17\u0E22",
                               "\u0E21\u0E35",
                               "\u0E1B\u0E23\u0E30\u0E0A\u0E32\u0E01\u0E23"};

// A text as its characters (a lead byte and its continuation bytes), the
// units a screen reader's offsets count.
std::vector<std::string> characters_of(std::string_view text) {
    std::vector<std::string> characters;
    for (const char byte : text) {
        if (characters.empty() || (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            characters.emplace_back();
        }
        characters.back().push_back(byte);
    }
    return characters;
}

std::string joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t at = from; at < to; ++at) {
        text += characters[at];
    }
    return text;
}

// The step's changes, as the model tells them in characters, replayed on
// the text before it give the text after it.
void check_changes_in_characters(const TextModel& model, std::uint64_t version_before,
                                 const std::string& before, const std::string& after) {
    const auto& changes = model.changes();
    if (model.version() == version_before || changes.front().version > version_before + 1) {
        return;  // nothing changed, or more changes than the model keeps
    }
    std::vector<std::string> text = characters_of(before);
    for (const hashgen::TextChange& change : changes) {
        if (change.version <= version_before) {
            continue;
        }
        if (change.whole) {
            text = characters_of(after);  // a write from outside: nothing told in characters
            continue;
        }
        const auto at = static_cast<std::size_t>(change.at_chars);
        const auto removed = static_cast<std::size_t>(change.removed_chars);
        check(change.at_chars >= 0 && change.removed_chars >= 0 && change.inserted_chars >= 0);
        check(at + removed <= text.size());
        check(joined(text, 0, at).size() == change.at);
        const std::string removed_text = joined(text, at, at + removed);
        check(removed_text.size() == change.removed);
        check(change.removed > hashgen::TextChange::kTextBytes ||
              removed_text == change.removed_text);
        if (change.inserted <= hashgen::TextChange::kTextBytes) {
            check(change.inserted_text.size() == change.inserted);
            const std::vector<std::string> inserted = characters_of(change.inserted_text);
            check(inserted.size() == static_cast<std::size_t>(change.inserted_chars));
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(at + removed));
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
                        inserted.end());
        } else {
            text = characters_of(after);  // a long insertion's text is not kept
        }
    }
    check(joined(text, 0, text.size()) == after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) {
        return 0;
    }
    ImFontAtlas atlas;
    ImFont font;
    font.ContainerAtlas = &atlas;
    set_widths(font, data + 3);
    const hashgen::TextMetrics metrics(font, font.FontSize);
    const float width = static_cast<float>(data[0]) / 4.0f;
    const std::size_t piece = 1 + data[1] % 64;
    const std::size_t snapshot = 1 + data[2] % 128;
    constexpr std::size_t kBlockItems[] = {2, 3, 8, hashgen::Offsets::kBlockItems};
    const std::size_t block_items = kBlockItems[data[1] >> 6];
    Input input(data + kHeader, size - kHeader);

    std::string field;
    TextModel model(field);
    model.count_characters(true);
    hashgen::LineIndex small_blocks(field, 2);
    hashgen::TextLayout layout(snapshot, block_items);
    layout.reset(field, width, true);
    std::string since_outside;        // the text after the last write from outside
    std::vector<std::string> undone;  // texts before each undo, for redo
    auto& breaks = model.breaks();

    while (!input.empty()) {
        const std::string before = field;
        const std::uint64_t version_before = model.version();
        const hashgen::Selection selection = model.selection();
        const std::uint8_t op = input.byte();
        bool text_edit = false;  // expected to leave the text outside the edit alone
        switch (op % 14) {
            case 0:
                model.type(hashgen::showable_utf8(input.bytes(8)));
                text_edit = true;
                break;
            case 1:
                model.insert(hashgen::showable_utf8(input.bytes(40)));
                text_edit = true;
                break;
            case 2:
                model.type(kPieces[input.byte() % std::size(kPieces)]);
                text_edit = true;
                break;
            case 3:
                model.backspace();
                break;
            case 4:
                model.delete_forward();
                break;
            case 5:
                if (input.byte() % 2 == 0) {
                    model.delete_word_backward();
                } else {
                    model.delete_word_forward();
                }
                break;
            case 6:
            case 7:
                if (model.undo()) {
                    undone.push_back(before);
                }
                break;
            case 8:
                if (model.redo()) {
                    check(!undone.empty() && field == undone.back());
                    undone.pop_back();
                }
                break;
            case 9: {
                const std::uint8_t how = input.byte();
                model.step(static_cast<TextModel::Step>(how % 6), how / 6 % 2 == 1);
                break;
            }
            case 10:
                model.set_selection(input.byte() * field.size() / 255,
                                    input.byte() * field.size() / 255);
                break;
            case 11:
                model.select_all();
                break;
            case 12: {
                const std::uint64_t version = model.version();
                field = input.bytes(60);
                model.attach(field);
                // Writing the text the box holds changes nothing, not even
                // the undo history.
                if (model.version() != version) {
                    since_outside = field;
                    undone.clear();
                }
                break;
            }
            case 13: {
                // The layout follows edits a piece at a time; finish it
                // here, then click somewhere: a caret stop on that line.
                while (layout.work(metrics, field, piece)) {
                }
                const std::size_t line = input.byte() % layout.line_count();
                const float x = static_cast<float>(input.byte()) - 8.0f;
                const std::size_t at = layout.hit(metrics, field, breaks, line, x);
                check(breaks.is_cluster_boundary(field, at));
                // A word broken inside a cluster (text_wrap breaks between
                // characters) leaves a line that starts inside one: its
                // caret stops may be on the line before.
                const std::size_t first = breaks.cluster_start(field, layout.line_start(line));
                const std::size_t end = layout.line_end(field, line);
                const std::size_t last =
                    breaks.is_cluster_boundary(field, end) ? end : breaks.next_cluster(field, end);
                check(at >= first && at <= last);
                if (at > layout.line_start(line) && at < end) {
                    check(layout.caret(metrics, field, at).line == line);
                }
                const hashgen::TextLayout::Place place = layout.seek(metrics, field, line, x);
                check(place.offset >= layout.line_start(line) &&
                      place.offset <= layout.line_end(field, line));
                // Places found from snapshots are places measured from the
                // line's start.
                hashgen::TextMetrics::Units measured = 0;
                for (std::size_t i = layout.line_start(line); i < place.offset;) {
                    hashgen::TextMetrics::Units advance = 0;
                    i += metrics.next(field.data() + i, field.data() + field.size(), advance);
                    measured += advance;
                }
                check(place.x == measured);
                // (At a wrapped line's end the offset is the next line's start.)
                check(place.x == layout.x_of(metrics, field, place.offset) ||
                      place.offset == layout.line_end(field, line));
                break;
            }
        }
        model.attach(field);
        if (op % 14 != 6 && op % 14 != 7 && op % 14 != 8 && field != before) {
            undone.clear();
        }
        if (text_edit) {
            // Only the selection was replaced.
            check(field.compare(0, selection.from(), before, 0, selection.from()) == 0);
            const std::size_t after = before.size() - selection.to();
            check(field.size() >= after &&
                  field.compare(field.size() - after, after, before, selection.to(), after) == 0);
        }
        check(hashgen::is_showable_utf8(field));
        check(model.lines().starts() == hashgen::LineIndex(field).starts());
        check_changes_in_characters(model, version_before, before, field);
        {
            // The step as one edit: what lies between the common start and end.
            std::size_t same_start = 0;
            while (same_start < before.size() && same_start < field.size() &&
                   before[same_start] == field[same_start]) {
                ++same_start;
            }
            std::size_t same_end = 0;
            while (same_end < before.size() - same_start && same_end < field.size() - same_start &&
                   before[before.size() - 1 - same_end] == field[field.size() - 1 - same_end]) {
                ++same_end;
            }
            const std::string_view old_text(before);
            const std::string_view new_text(field);
            small_blocks.edit(same_start,
                              old_text.substr(same_start, before.size() - same_start - same_end),
                              new_text.substr(same_start, field.size() - same_start - same_end));
            check(small_blocks.starts() == hashgen::LineIndex(field).starts());
            for (std::size_t at = 0; at <= field.size(); at += 1 + field.size() / 7) {
                const std::size_t line = small_blocks.line_of(at);
                check(small_blocks.start(line) <= at &&
                      (line + 1 == small_blocks.count() || small_blocks.start(line + 1) > at));
            }
        }
        check(model.caret() <= field.size() && model.selection().anchor <= field.size());
        check(breaks.is_cluster_boundary(field, model.caret()));
        check(breaks.is_cluster_boundary(field, model.selection().anchor));

        layout.follow(metrics, field, model.version(), model.changes(), piece);
        check(layout.line_count() >= 1 && layout.line_start(0) == 0);
        for (std::size_t line = 1; line < layout.line_count(); ++line) {
            check(layout.line_start(line) > layout.line_start(line - 1));
        }
        if (layout.exact()) {
            const std::vector<std::size_t> fresh = hashgen::wrap_line_starts(
                metrics, field, width, std::numeric_limits<std::size_t>::max());
            check(layout.line_count() == fresh.size());
            for (std::size_t line = 0; line < fresh.size(); ++line) {
                check(layout.line_start(line) == fresh[line]);
                check(layout.line_of(fresh[line]) == line);
            }
        }
    }
    while (layout.work(metrics, field, piece)) {
    }
    check(layout.exact());
    const std::vector<std::size_t> fresh =
        hashgen::wrap_line_starts(metrics, field, width, std::numeric_limits<std::size_t>::max());
    check(layout.line_count() == fresh.size());
    for (std::size_t line = 0; line < fresh.size(); ++line) {
        check(layout.line_start(line) == fresh[line]);
    }
    while (model.undo()) {
    }
    check(field == since_outside);
    return 0;
}
