/*
 * Tests for the text box's editing core: cluster and word steps and backspace in TextBreaks, the
 * line-start index of LineIndex, and TextModel, which edits a caller's std::string in place and
 * keeps a caret, selection, line index, version and undo history for it. Each test computes its
 * expectation independently, as a hand-written list of byte offsets or as a LineIndex built fresh
 * from the current text, and compares the edited state with it. TextModel tests go through the
 * same field string the model is attached to, so each edit is seen directly in that string.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/text_box/line_index.hpp"
#include "widgets/text_box/text_breaks.hpp"
#include "widgets/text_box/text_model.hpp"

namespace hashgen {
namespace {

using namespace std::string_literals;

// Three code points joined by two zero-width joiners, 4+3+4+3+4 bytes, forming one grapheme
// cluster.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 18 bytes
// Two regional indicators of 4 bytes each, one flag cluster; the "two flags" case shows pairs
// split at every 8 bytes.
const std::string kFlag = "\U0001F1E9\U0001F1EA";                          // 8 bytes
// A plain e followed by the 2-byte combining acute accent, one cluster of 3 bytes.
const std::string kDecomposed = "e\u0301";                                 // 3 bytes

// The caret stops of a whole text, going right and going left.
std::vector<std::size_t> stops_rightward(TextBreaks& breaks, const std::string& text) {
    // Starts at 0 and appends next_cluster of the last stop until the text's end is reached; the
    // loop ends only because each call moves forward. Empty text skips the loop and gives {0}.
    std::vector<std::size_t> stops{0};
    while (stops.back() < text.size()) {
        stops.push_back(breaks.next_cluster(text, stops.back()));
    }
    return stops;
}

std::vector<std::size_t> stops_leftward(TextBreaks& breaks, const std::string& text) {
    // Builds the list from the end by prepending previous_cluster of the first stop, so both walks
    // yield ascending lists that compare with the same expected stops.
    std::vector<std::size_t> stops{text.size()};
    while (stops.back() > 0) {
        stops.insert(stops.begin(), breaks.previous_cluster(text, stops.front()));
        if (stops.front() == 0) {
            break;
        }
    }
    return stops;
}

TEST(TextBreaks, ClustersAreOneCaretStepEachWay) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::size_t> stops;
    };
    // Stops are byte offsets: for "flag", 'a' ends at 1, the 8-byte flag at 9 and 'b' at 10.
    const Case cases[] = {
        {"ascii", "ab", {0, 1, 2}},
        {"decomposed e acute", "a" + kDecomposed + "b", {0, 1, 4, 5}},
        {"flag", "a" + kFlag + "b", {0, 1, 9, 10}},
        {"two flags", kFlag + kFlag, {0, 8, 16}},
        {"family", "a" + kFamily + "b", {0, 1, 19, 20}},
        {"CR LF", "a\r\nb", {0, 1, 3, 4}},
        {"CJK", "\u4E2D\u6587", {0, 3, 6}},
        {"empty", "", {0}},
    };
    TextBreaks breaks;
    for (const Case& c : cases) {
        EXPECT_EQ(stops_rightward(breaks, c.text), c.stops) << c.name;
        EXPECT_EQ(stops_leftward(breaks, c.text), c.stops) << c.name;
        // Checks every offset up to and including the end, so offsets inside a multi-byte
        // character or a cluster must report false.
        for (std::size_t at = 0; at <= c.text.size(); ++at) {
            const bool stop = std::find(c.stops.begin(), c.stops.end(), at) != c.stops.end();
            EXPECT_EQ(breaks.is_cluster_boundary(c.text, at), stop) << c.name << " at " << at;
        }
    }
}

TEST(TextBreaks, WordStepsSkipBlanksAndPunctuation) {
    TextBreaks breaks;
    const std::string text = "one, two  three\nfour";
    struct Case {
        std::size_t at;
        std::size_t word_end;    // Ctrl+Right
        std::size_t word_start;  // Ctrl+Left
    };
    // Offsets in the text: "one" 0-3, comma 3, "two" 5-8, blanks 8-10, "three" 10-15, newline 15,
    // "four" 16-20. From the comma at 3, Ctrl+Right skips the comma and blank and lands at 8, and
    // Ctrl+Left goes back to 0.
    const Case cases[] = {
        {0, 3, 0},    {3, 8, 0},    {4, 8, 0},    {6, 8, 5},    {8, 15, 5},
        {15, 20, 10}, {16, 20, 10}, {18, 20, 16}, {20, 20, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(breaks.next_word_end(text, c.at), c.word_end) << c.at;
        EXPECT_EQ(breaks.previous_word_start(text, c.at), c.word_start) << c.at;
    }
    // Inside "two" the word is selected; at its end, offset 8, the two blanks after it (8 to 10)
    // are selected instead.
    EXPECT_EQ(breaks.word_around(text, 6), std::make_pair(std::size_t{5}, std::size_t{8}));
    EXPECT_EQ(breaks.word_around(text, 8), std::make_pair(std::size_t{8}, std::size_t{10}));
}

// Steps in a text far longer than the window the rules look at: whole
// clusters near either end, a bounded step inside one huge cluster.
TEST(TextBreaks, LongTextsAndHugeClustersStayBounded) {
    TextBreaks breaks;
    // The family cluster sits after three windows of plain letters, far from the text's start, so
    // the steps must find it from nearby bytes only.
    const std::string text = std::string(3 * kBreakWindow, 'x') + kFamily + std::string(10, 'y');
    const std::size_t family = 3 * kBreakWindow;
    EXPECT_EQ(breaks.next_cluster(text, family), family + kFamily.size());
    EXPECT_EQ(breaks.previous_cluster(text, family + kFamily.size()), family);
    // Three windows of blanks come before the word; the step still has to cross all of them and
    // land at the end of "ab".
    EXPECT_EQ(breaks.next_word_end(std::string(3 * kBreakWindow, ' ') + "ab", 0),
              3 * kBreakWindow + 2);
    EXPECT_EQ(
        breaks.previous_word_start("ab" + std::string(3 * kBreakWindow, ' '), 3 * kBreakWindow + 2),
        0u);
    // One letter followed by kBreakWindow combining marks of 2 bytes each: a single cluster longer
    // than the window the rules look at.
    std::string marks = "a";
    for (std::size_t i = 0; i < kBreakWindow; ++i) {
        marks += "\u0301";
    }
    const std::size_t step = breaks.next_cluster(marks, 0);
    EXPECT_GT(step, 1u);
    EXPECT_LE(step, marks.size());
    // UTF-8 continuation bytes have the form 10xxxxxx, so the step must not land inside a mark; at
    // the end std::string yields its null byte.
    EXPECT_NE(static_cast<unsigned char>(marks[step]) & 0xC0, 0x80u);  // a character's start
    EXPECT_LT(breaks.previous_cluster(marks, step), step);
}

TEST(TextBreaks, BackspaceRemovesWhatGtkRemoves) {
    struct Case {
        std::string name;
        std::string text;  // caret at the end
        std::string left;
    };
    const Case cases[] = {
        {"ascii", "ab", "a"},
        {"decomposed Latin cluster: whole", "a" + kDecomposed, "a"},
        {"precomposed e acute: whole", "a\u00E9", "a"},
        {"Cyrillic with a mark: whole", "\u0438\u0306", ""},
        {"flag: whole", "a" + kFlag, "a"},
        {"family: whole", "a" + kFamily, "a"},
        {"CR LF: both", "a\r\n", "a"},
        {"Devanagari ka + vowel sign i: the sign", "\u0915\u093F", "\u0915"},
        {"Hebrew shin with a dot: the dot", "\u05E9\u05C1", "\u05E9"},
        {"precomposed Hebrew shin with dot: decomposed, the dot", "\uFB2A", "\u05E9"},
        {"Thai with a tone mark: the mark", "\u0E01\u0E48", "\u0E01"},
    };
    TextBreaks breaks;
    for (const Case& c : cases) {
        // The caret is at the end; the text left is the prefix up to edit.from plus any
        // replacement, which lets a precomposed character lose only its dot.
        const BackspaceEdit edit = backspace_edit(breaks, c.text, c.text.size());
        EXPECT_EQ(c.text.substr(0, edit.from) + edit.replacement, c.left) << c.name;
    }
}

TEST(LineIndex, FollowsEditsAsAFreshIndexWould) {
    struct Case {
        std::string name;
        std::string text;
        std::size_t at;
        std::size_t removed;
        std::string inserted;
    };
    // Each case removes `removed` bytes at `at` and inserts `inserted` there.
    const Case cases[] = {
        {"typing in a line", "ab\ncd\nef", 4, 0, "x"},
        {"new line", "ab\ncd\nef", 4, 0, "\n"},
        {"join lines", "ab\ncd\nef", 2, 1, ""},
        {"remove several lines", "a\nb\nc\nd\n", 1, 5, ""},
        {"replace lines by lines", "a\nb\nc", 1, 3, "\n\n\nxy\n"},
        {"feed at the very start", "\nab", 0, 1, "\n\n"},
        {"append at the end", "ab\n", 3, 0, "c\nd"},
        {"empty", "", 0, 0, ""},
    };
    // Blocks of two lines: most edits cut or join blocks, some empty one.
    for (const std::size_t block : {std::size_t{2}, Offsets::kBlockItems}) {
        for (const Case& c : cases) {
            LineIndex index(c.text, block);
            std::string text = c.text;
            // The removed bytes are taken from the text before replace runs, since the index needs
            // the old bytes and replace overwrites them.
            index.edit(c.at, text.substr(c.at, c.removed), c.inserted);
            text.replace(c.at, c.removed, c.inserted);
            EXPECT_EQ(index.starts(), LineIndex(text).starts()) << c.name << ", block " << block;
        }
    }
    const LineIndex index("ab\ncd\n");
    EXPECT_EQ(index.line_of(0), 0u);
    EXPECT_EQ(index.line_of(2), 0u);
    EXPECT_EQ(index.line_of(3), 1u);
    EXPECT_EQ(index.line_of(6), 2u);
}

// Many edits in a row on an index of small blocks: blocks cut, joined,
// emptied and moved keep the starts and the lookups of a fresh index.
TEST(LineIndex, BlocksHoldThroughManyEdits) {
    std::string text;
    // Forty lines of 0 to 4 x's each, so lines of different lengths, including empty ones, fall
    // into the blocks.
    for (int line = 0; line < 40; ++line) {
        text += std::string(static_cast<std::size_t>(line % 5), 'x') + "\n";
    }
    // Blocks of three lines, so random edits keep cutting, joining and emptying blocks.
    LineIndex index(text, 3);
    std::uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so each run makes the same 400 edits;
    // bound 0 returns 0 to avoid a modulo by zero.
    const auto next = [&seed](std::size_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return bound == 0 ? 0 : (seed >> 8) % bound;
    };
    const char* const pieces[] = {"", "a", "\n", "\n\n\n", "b\nc", "\n\n\n\n\n\n\n"};
    for (int step = 0; step < 400; ++step) {
        // The position may equal the text's size, an append; the removed count is clamped to the
        // bytes after it.
        const std::size_t at = next(text.size() + 1);
        const std::size_t removed = std::min(next(12), text.size() - at);
        const std::string inserted = pieces[next(std::size(pieces))];
        index.edit(at, std::string_view(text).substr(at, removed), inserted);
        text.replace(at, removed, inserted);
        const LineIndex fresh(text);
        ASSERT_EQ(index.starts(), fresh.starts()) << "step " << step;
        // Every offset including the end must map to the same line as in the fresh index.
        for (std::size_t offset = 0; offset <= text.size(); ++offset) {
            ASSERT_EQ(index.line_of(offset), fresh.line_of(offset)) << "step " << step;
        }
    }
}

// Runs keys on a model and checks the text after each, then undoes every
// step and redoes it.
struct Step {
    // The action to run, then the text and caret expected after it.
    std::function<void(TextModel&)> act;
    std::string text;
    std::size_t caret;
};

// Types one byte per call; the tests only pass ASCII text to it.
void type_each(TextModel& model, std::string_view text) {
    for (char c : text) {
        model.type(std::string_view(&c, 1));
    }
}

TEST(TextModel, EditsMoveTheCaretAndKeepTheIndexAndVersion) {
    std::string field;
    TextModel model(field);
    // The trace: "hello" leaves the caret at 5; the newline goes at 4; the 3-byte cluster added at
    // 6 puts the caret at 9, and Left jumps back over all of it to 6. WordLeft with extend selects
    // "o" from 5, the family replaces it (5+18 = 23), and one backspace removes all 18 bytes.
    const Step steps[] = {
        {[](TextModel& m) { type_each(m, "hello"); }, "hello", 5},
        {[](TextModel& m) { m.step(TextModel::Step::Left, false); }, "hello", 4},
        {[](TextModel& m) { m.type("\n"); }, "hell\no", 5},
        {[](TextModel& m) { m.step(TextModel::Step::TextEnd, false); }, "hell\no", 6},
        {[](TextModel& m) { m.type(kDecomposed); }, "hell\no" + kDecomposed, 9},
        {[](TextModel& m) { m.step(TextModel::Step::Left, false); }, "hell\no" + kDecomposed, 6},
        {[](TextModel& m) { m.delete_forward(); }, "hell\no", 6},
        {[](TextModel& m) { m.step(TextModel::Step::WordLeft, true); }, "hell\no", 5},
        {[](TextModel& m) { m.type(kFamily); }, "hell\n" + kFamily, 23},
        {[](TextModel& m) { m.backspace(); }, "hell\n", 5},
        {[](TextModel& m) { m.backspace(); }, "hell", 4},
        {[](TextModel& m) { m.delete_word_backward(); }, "", 0},
        {[](TextModel& m) { m.backspace(); }, "", 0},
    };
    std::uint64_t version = model.version();
    for (const Step& step : steps) {
        const std::string before = field;
        step.act(model);
        EXPECT_EQ(field, step.text);
        EXPECT_EQ(model.caret(), step.caret) << step.text;
        EXPECT_EQ(model.lines().starts(), LineIndex(field).starts()) << step.text;
        // The version moves exactly when the text changed.
        EXPECT_EQ(model.version() != version, field != before) << step.text;
        version = model.version();
    }
}

TEST(TextModel, LeftAndRightCollapseASelectionToItsEnds) {
    std::string field = "abcdef";
    TextModel model(field);
    // Left without extending collapses a selection to its left end, 1, instead of moving one step
    // left of the caret.
    model.set_selection(1, 4);
    model.step(TextModel::Step::Left, false);
    EXPECT_EQ(model.selection(), (Selection{1, 1}));
    // Set the other way round, Right still collapses to the right end, 4; Right with extend then
    // grows it to 5.
    model.set_selection(4, 1);
    model.step(TextModel::Step::Right, false);
    EXPECT_EQ(model.selection(), (Selection{4, 4}));
    model.step(TextModel::Step::Right, true);
    EXPECT_EQ(model.selection(), (Selection{4, 5}));
    model.select_all();
    EXPECT_EQ(model.selected_text(), "abcdef");
    // A caret put inside a cluster goes to its start.
    field = "a" + kFamily;
    // attach rebinds the model to the reassigned field; offset 5 is inside the family cluster that
    // starts at 1, so the caret goes to 1.
    model.attach(field);
    model.set_caret(5, false);
    EXPECT_EQ(model.caret(), 1u);
}

// Typing groups by word, deleting by run; a caret move, a paste and typing
// over a selection end a group.
TEST(TextModel, UndoGroupsAsDesktopEditors) {
    std::string field;
    TextModel model(field);
    type_each(model, "hello world");
    // The first undo removes only "world": the blank stays in the group of the word typed before
    // it.
    model.undo();
    EXPECT_EQ(field, "hello ");
    model.undo();
    EXPECT_EQ(field, "");
    EXPECT_FALSE(model.undo());
    model.redo();
    model.redo();
    EXPECT_EQ(field, "hello world");
    EXPECT_EQ(model.caret(), 11u);

    // Seven backspaces: five delete "world", the sixth takes the blank into the same group, and
    // the seventh, into "hello", starts a new group, so two undos restore everything.
    model.backspace();
    model.backspace();
    model.backspace();
    model.backspace();
    model.backspace();
    model.backspace();  // the blank joins the deleted word
    model.backspace();  // back into "hello": a new group
    EXPECT_EQ(field, "hell");
    model.undo();
    EXPECT_EQ(field, "hello");
    model.undo();
    EXPECT_EQ(field, "hello world");

    // Moving the caret ends the group; the insert is its own step, "ab" another, and typing Z over
    // the selected "PA" a third.
    model.step(TextModel::Step::TextStart, false);
    model.insert("PASTE");
    type_each(model, "ab");
    model.set_selection(0, 2);
    model.type("Z");
    EXPECT_EQ(field, "ZSTEabhello world");
    model.undo();
    EXPECT_EQ(field, "PASTEabhello world");
    // Undo restores the selection that was replaced as well as the text.
    EXPECT_EQ(model.selection(), (Selection{0, 2}));
    model.undo();
    EXPECT_EQ(field, "PASTEhello world");
    model.undo();
    EXPECT_EQ(field, "hello world");
    // A new edit drops what could be redone.
    model.type("x");
    EXPECT_FALSE(model.redo());
    EXPECT_EQ(model.lines().starts(), LineIndex(field).starts());
}

TEST(TextModel, SelectAllDeleteOfALargeTextUndoesWhole) {
    // 8 MiB with one newline, so undo must also restore a two-line index.
    std::string field(8 << 20, 'a');
    field[100] = '\n';
    TextModel model(field);
    model.select_all();
    model.erase_selection();
    EXPECT_EQ(field, "");
    model.undo();
    EXPECT_EQ(field.size(), std::size_t{8} << 20);
    EXPECT_EQ(field[100], '\n');
    EXPECT_EQ(model.lines().count(), 2u);
    model.redo();
    EXPECT_EQ(field, "");
}

// A large edit keeps its bytes once, in the text or in the history: the
// text deleted whole comes back as the same buffer, not a copy, and a
// large paste is undone and redone to the same text.
TEST(TextModel, LargeEditsKeepTheirBytesOnce) {
    std::string field(std::size_t{1} << 20, 'a');
    field[100] = '\n';
    TextModel model(field);
    // Keeps the buffer's address to check that undo brings back the same allocation instead of a
    // copy.
    const char* const buffer = field.data();
    model.select_all();
    model.erase_selection();
    model.undo();
    EXPECT_EQ(field.data(), buffer);
    model.redo();
    // A second undo after a redo must still hand back the same buffer.
    model.undo();
    EXPECT_EQ(field.data(), buffer);
    EXPECT_EQ(field.size(), std::size_t{1} << 20);

    // 300 KiB with a newline near its start, so undo and redo must also remove and restore a line.
    std::string paste(std::size_t{300} << 10, 'p');
    paste[5] = '\n';
    const std::string before = field;
    model.set_caret(50, false);
    model.insert(paste);
    const std::string pasted = field;
    // Two rounds check that a redo leaves the history able to undo the same paste again.
    for (int round = 0; round < 2; ++round) {
        model.undo();
        EXPECT_EQ(field, before);
        EXPECT_EQ(model.lines().starts(), LineIndex(field).starts());
        model.redo();
        EXPECT_EQ(field, pasted);
        EXPECT_EQ(model.lines().starts(), LineIndex(field).starts());
    }
    // Typed after it, the large paste stays a step of its own.
    model.type("t");
    model.undo();
    EXPECT_EQ(field, pasted);
    model.undo();
    EXPECT_EQ(field, before);
}

// Writes to the field from outside the box are noticed, the text made
// showable, the history of the old text forgotten and the caret kept in it.
TEST(TextModel, NoticesWritesFromOutside) {
    struct Case {
        std::string name;
        std::function<void(std::string&)> write;
    };
    const std::string long_text = std::string(200000, 'a') + "b";
    // The cases each write to the field behind the model's back before attach is called.
    const Case cases[] = {
        {"short text replaced in place, same size", [](std::string& f) { f[1] = 'X'; }},
        {"emptied", [](std::string& f) { f.clear(); }},
        {"moved in", [](std::string& f) { f = std::string(100, 'q'); }},
        {"bad bytes", [](std::string& f) { f = "ok\xFF"s; }},
        {"long text moved in", [&](std::string& f) { f = std::string(long_text); }},
    };
    for (const Case& c : cases) {
        std::string field = "abcdef";
        TextModel model(field);
        type_each(model, "gh");
        const std::uint64_t version = model.version();
        c.write(field);
        // After attach the version must rise, the history be cleared, the caret lie within the
        // text, the index match the text, and the 0xFF byte be gone.
        model.attach(field);
        EXPECT_GT(model.version(), version) << c.name;
        EXPECT_FALSE(model.undo()) << c.name;
        EXPECT_LE(model.caret(), field.size()) << c.name;
        EXPECT_EQ(model.lines().starts(), LineIndex(field).starts()) << c.name;
        EXPECT_EQ(field.find('\xFF'), std::string::npos) << c.name;
    }
    // Nothing written: nothing changed, and the history stays.
    std::string field = std::string(300000, 'z');
    // A 300000-byte text; attach with nothing written must keep both version and history.
    TextModel model(field);
    type_each(model, "ab");
    const std::uint64_t version = model.version();
    model.attach(field);
    EXPECT_EQ(model.version(), version);
    EXPECT_TRUE(model.undo());
    // A long text with one end rewritten in place.
    const std::uint64_t before = model.version();
    // Only the last byte of the long text changes, in place, leaving its size and buffer the same,
    // yet attach must still notice.
    field[field.size() - 1] = 'Q';
    model.attach(field);
    EXPECT_GT(model.version(), before);
}

TEST(TextModel, GrowsByASmallSlackNotByDoubling) {
    std::string field(16 << 20, 'a');
    // Drops spare capacity, so any growth seen later comes from the model.
    field.shrink_to_fit();
    TextModel model(field);
    model.set_caret(field.size() / 2, false);
    model.type("x");
    // For 16 MiB the limit is size plus 512 KiB; doubling would have given about 32 MiB.
    EXPECT_LT(field.capacity(), field.size() + field.size() / 32);
    const char* buffer = field.data();
    type_each(model, std::string(1000, 'y'));
    // The slack left by the first insert must hold the next 1000 typed bytes without moving the
    // buffer.
    EXPECT_EQ(field.data(), buffer);  // no reallocation while typing on
}

}  // namespace
}  // namespace hashgen
