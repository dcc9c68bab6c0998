// The accessibility tree built from widget records, without a bus: roles,
// names, states, actions, text and the signals the bridge turns into events.

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "accessibility/accessible_tree.hpp"
#include "atk_signals.hpp"

// Screen readers still read text by the boundary calls ATK deprecated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace hashgen::accessibility {
namespace {

// Every record gets the same window rectangle, 10, 20, 30 by 40, unless a test overwrites it, so
// the extents tests can predict positions: with the window at 100, 50 on the screen, the button
// lands at 110, 70.
WidgetRecord widget(WidgetKind kind, std::string text, std::string key, bool same_line = false) {
    WidgetRecord record;
    record.kind = kind;
    record.text = std::move(text);
    record.key = std::move(key);
    record.same_line = same_line;
    record.rect = {10.0f, 20.0f, 30.0f, 40.0f};
    return record;
}

// The caption serves as both text and key, and `same_line` puts the tabs on one row, which is how
// the tree groups them under one tab list named "Mode".
WidgetRecord tab(std::string caption, bool selected) {
    WidgetRecord record = widget(WidgetKind::Selectable, caption, caption, true);
    record.role = WidgetRole::Tab;
    record.selected = selected;
    return record;
}

// The box's key and id are both `id`, and its text stays empty. `field` points at the caller's
// string, which must outlive the tree's use of it; the Screen's strings live as long as the
// fixture.
WidgetRecord box(WidgetKind kind, std::string id, std::string* field) {
    WidgetRecord record = widget(kind, "", id);
    record.id = id;
    record.field = field;
    return record;
}

// A small screen: heading, tabs, a labelled box, a button, the status line.
struct Screen {
    // 23 characters but 25 bytes, since é and ö take two bytes each. Every offset the text tests
    // check is in characters, so this string tells a byte count apart from a character count.
    std::string input = "héllo wörld\nsecond line";
    std::string status = "Ready";
    bool button_enabled = true;
    bool file_tab = false;
    std::string focused_key;
    // -1 matches the record's default for caret and selection, which these tests use for a box
    // that is not being edited.
    int input_caret = -1;
    int input_selection_start = -1;
    int input_selection_end = -1;
    std::vector<WidgetLine> input_lines;

    // Builds a fresh frame from the current fields on each call, so a test changes a field and
    // calls `update` to draw the next frame. Focus is set last, by key: an empty `focused_key`
    // leaves every widget unfocused.
    WidgetRecordList record() {
        WidgetRecordList widgets;
        widgets.push_back(widget(WidgetKind::Heading, "Hash Generator", "heading"));
        // The Space record gets no node: the roles test expects nine children from these ten
        // records, the two tabs sharing one list and a notification added at the end.
        widgets.push_back(widget(WidgetKind::Space, "", "space"));
        widgets.push_back(tab("Text Hash", !file_tab));
        widgets.push_back(tab("File Hash", file_tab));
        widgets.push_back(widget(WidgetKind::Label, "Input : ", "input-label"));
        // The label just before the box names it, "Input : " becoming "Input :" without its
        // trailing space, as the roles test expects.
        widgets.push_back(box(WidgetKind::MultilineTextBox, "input", &input));
        widgets.back().caret = input_caret;
        widgets.back().selection_start = input_selection_start;
        widgets.back().selection_end = input_selection_end;
        widgets.back().lines = input_lines;
        widgets.push_back(widget(WidgetKind::Button, "SHA-256", "SHA-256", true));
        widgets.back().enabled = button_enabled;
        WidgetRecord choice = widget(WidgetKind::Selectable, "16 MB", "16 MB");
        choice.role = WidgetRole::Choice;
        choice.selected = true;
        widgets.push_back(choice);
        widgets.push_back(widget(WidgetKind::Label, "Status:", "status-label"));
        // On the row of "Status:"; the StatusLine role makes the tree name it by its current text,
        // so "Ready" here.
        WidgetRecord line = widget(WidgetKind::Label, status, "status", true);
        line.role = WidgetRole::StatusLine;
        widgets.push_back(line);
        for (WidgetRecord& each : widgets) {
            each.focused = !focused_key.empty() && each.key == focused_key;
        }
        return widgets;
    }
};

class TreeTest : public ::testing::Test {
  protected:
    // Window at 100, 50 on the screen, 550 by 600. The last value is whether the window is active:
    // WindowActivationIsAnnounced passes false to deactivate it.
    void update() { tree.update(screen.record(), {100, 50, 550, 600, true}); }

    // Child 0 of the application is the frame. The reference is new, so each caller unrefs it.
    AtkObject* frame() { return atk_object_ref_accessible_child(tree.application(), 0); }

    // The frame's child (or grandchild) with this name.
    AtkObject* node(const std::string& name) {
        // The frame is unref'd right after the search: the pointer returned is borrowed, valid
        // while the tree keeps that node.
        AtkObject* parent = frame();
        AtkObject* found = find_in(parent, name);
        g_object_unref(parent);
        return found;
    }

    // Depth-first and in reading order, so the first match wins. With an empty name it finds the
    // notification, the only node here with an empty name.
    static AtkObject* find_in(AtkObject* parent, const std::string& name) {
        for (gint index = 0; index < atk_object_get_n_accessible_children(parent); ++index) {
            AtkObject* child = atk_object_ref_accessible_child(parent, index);
            // Unref'd at once because the tree holds its own reference. The loop goes on using
            // `child` as a borrowed pointer.
            g_object_unref(child);  // the tree keeps it
            const char* child_name = atk_object_get_name(child);
            if (child_name != nullptr && name == child_name) {
                return child;
            }
            if (AtkObject* deeper = find_in(child, name)) {
                return deeper;
            }
        }
        return nullptr;
    }

    static bool has_state(AtkObject* object, AtkStateType state) {
        AtkStateSet* states = atk_object_ref_state_set(object);
        const bool has = atk_state_set_contains_state(states, state) != FALSE;
        g_object_unref(states);
        return has;
    }

    Screen screen;
    AccessibleTree tree{"Hash Generator", "Hash Generator"};
};

// Checks the frame's nine children in reading order, with role, name and index. Tabs are nested
// one level down, and the notification comes last with no name.
TEST_F(TreeTest, RolesNamesAndReadingOrderFollowTheRecord) {
    update();
    AtkObject* window = frame();
    EXPECT_EQ(atk_object_get_role(window), ATK_ROLE_FRAME);
    EXPECT_STREQ(atk_object_get_name(window), "Hash Generator");
    struct Expected {
        AtkRole role;
        const char* name;
    };
    const std::vector<Expected> expected{
        {ATK_ROLE_HEADING, "Hash Generator"}, {ATK_ROLE_PAGE_TAB_LIST, "Mode"},
        {ATK_ROLE_LABEL, "Input : "},         {ATK_ROLE_TEXT, "Input :"},
        {ATK_ROLE_PUSH_BUTTON, "SHA-256"},    {ATK_ROLE_RADIO_BUTTON, "16 MB"},
        {ATK_ROLE_LABEL, "Status:"},          {ATK_ROLE_STATUSBAR, "Ready"},
        {ATK_ROLE_NOTIFICATION, ""},
    };
    ASSERT_EQ(atk_object_get_n_accessible_children(window), static_cast<gint>(expected.size()));
    for (std::size_t index = 0; index < expected.size(); ++index) {
        AtkObject* child = atk_object_ref_accessible_child(window, static_cast<gint>(index));
        EXPECT_EQ(atk_object_get_role(child), expected[index].role) << expected[index].name;
        EXPECT_STREQ(atk_object_get_name(child), expected[index].name);
        // The index a node reports must match its place in the list, or a reader walking by index
        // would skip or repeat nodes.
        EXPECT_EQ(atk_object_get_index_in_parent(child), static_cast<gint>(index));
        g_object_unref(child);
    }
    // A grandchild: `node` searches below the tab list too.
    AtkObject* tabs = node("Mode");
    ASSERT_EQ(atk_object_get_n_accessible_children(tabs), 2);
    EXPECT_EQ(atk_object_get_role(node("File Hash")), ATK_ROLE_PAGE_TAB);
    EXPECT_TRUE(has_state(node("Text Hash"), ATK_STATE_SELECTED));
    EXPECT_FALSE(has_state(node("File Hash"), ATK_STATE_SELECTED));
    EXPECT_TRUE(has_state(node("16 MB"), ATK_STATE_CHECKED));
    EXPECT_TRUE(has_state(node("Input :"), ATK_STATE_MULTI_LINE));
    g_object_unref(window);
}

// Screen coordinates add the window origin to the record's rectangle (100+10, 50+20). Window
// coordinates are the rectangle as it stands, and the frame's extents are the window rectangle.
TEST_F(TreeTest, ExtentsAreTheRecordsRectangleOnTheScreen) {
    update();
    gint x = 0, y = 0, width = 0, height = 0;
    atk_component_get_extents(ATK_COMPONENT(node("SHA-256")), &x, &y, &width, &height,
                              ATK_XY_SCREEN);
    EXPECT_EQ(std::vector<gint>({x, y, width, height}), std::vector<gint>({110, 70, 30, 40}));
    atk_component_get_extents(ATK_COMPONENT(node("SHA-256")), &x, &y, &width, &height,
                              ATK_XY_WINDOW);
    EXPECT_EQ(std::vector<gint>({x, y}), std::vector<gint>({10, 20}));
    AtkObject* window = frame();
    atk_component_get_extents(ATK_COMPONENT(window), &x, &y, &width, &height, ATK_XY_SCREEN);
    EXPECT_EQ(std::vector<gint>({x, y, width, height}), std::vector<gint>({100, 50, 550, 600}));
    EXPECT_TRUE(has_state(window, ATK_STATE_ACTIVE));
    EXPECT_TRUE(has_state(window, ATK_STATE_ENABLED));
    EXPECT_TRUE(has_state(window, ATK_STATE_SENSITIVE));
    g_object_unref(window);
}

// A disabled button refuses the click and queues nothing. Once enabled, clicks on a tab and on the
// button queue one request each, in order, keyed by the widget's key.
TEST_F(TreeTest, ClickAsksTheLoopForAPressUnlessDisabled) {
    screen.button_enabled = false;
    update();
    AtkObject* button = node("SHA-256");
    EXPECT_FALSE(has_state(button, ATK_STATE_ENABLED));
    EXPECT_FALSE(has_state(button, ATK_STATE_SENSITIVE));
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(button), 0));
    EXPECT_FALSE(tree.has_requests());

    screen.button_enabled = true;
    // `button` is still valid after this update: a node with the same key and kind is kept from
    // frame to frame.
    update();
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(button), 0), "click");
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(node("File Hash")), 0));
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(button), 0));
    const std::vector<Request> requests = tree.take_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].key, "File Hash");
    EXPECT_EQ(requests[1].key, "SHA-256");
    EXPECT_EQ(requests[1].kind, Request::Kind::Press);
}

// Text is read from the field through `field`. Offsets count characters: offset 1 is é (U+00E9),
// and the whole text is 23 characters long.
TEST_F(TreeTest, TextIsReadFromTheFieldByCharacterWordAndLine) {
    update();
    AtkText* text = ATK_TEXT(node("Input :"));
    EXPECT_EQ(atk_text_get_character_count(text), 23);
    gchar* all = atk_text_get_text(text, 0, -1);
    EXPECT_STREQ(all, screen.input.c_str());
    g_free(all);
    EXPECT_EQ(atk_text_get_character_at_offset(text, 1), static_cast<gunichar>(0xE9));
    // One run of plain text over all of it: a screen reader speaks a line
    // only as far as the run it lies in reaches.
    for (const gint offset : {0, 7, 22}) {
        gint run_start = -1, run_end = -1;
        AtkAttributeSet* attributes =
            atk_text_get_run_attributes(text, offset, &run_start, &run_end);
        EXPECT_EQ(attributes, nullptr);
        EXPECT_EQ(run_start, 0) << offset;
        EXPECT_EQ(run_end, 23) << offset;
        atk_attribute_set_free(attributes);
    }
    struct Case {
        AtkTextBoundary boundary;
        gint offset;
        const char* text;
        gint start, end;
    };
    // A word reaches to the next word's start, taking the space or the newline after it: offset 8
    // lies in "wörld", which spans 6 to 12 with its "\n". A line likewise takes its newline: 0 to
    // 12, then 12 to 23.
    for (const Case& c : std::vector<Case>{
             {ATK_TEXT_BOUNDARY_CHAR, 1, "é", 1, 2},
             {ATK_TEXT_BOUNDARY_WORD_START, 2, "héllo ", 0, 6},
             {ATK_TEXT_BOUNDARY_WORD_START, 8, "wörld\n", 6, 12},
             {ATK_TEXT_BOUNDARY_LINE_START, 3, "héllo wörld\n", 0, 12},
             {ATK_TEXT_BOUNDARY_LINE_START, 20, "second line", 12, 23},
         }) {
        gint start = -1, end = -1;
        gchar* got = atk_text_get_text_at_offset(text, c.offset, c.boundary, &start, &end);
        EXPECT_STREQ(got, c.text) << c.offset;
        EXPECT_EQ(start, c.start) << c.offset;
        EXPECT_EQ(end, c.end) << c.offset;
        g_free(got);
    }
    gint start = -1, end = -1;
    gchar* after =
        atk_text_get_text_after_offset(text, 0, ATK_TEXT_BOUNDARY_LINE_START, &start, &end);
    EXPECT_STREQ(after, "second line");
    g_free(after);

    // Setting the contents does not write the field from here: it queues a SetText request for the
    // loop, keyed by the box's key "input".
    atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(text), "abc");
    const std::vector<Request> requests = tree.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, Request::Kind::SetText);
    EXPECT_EQ(requests[0].key, "input");
    EXPECT_EQ(requests[0].text, "abc");
}

// A client's insert length counts characters and is never trusted past the
// text it sent; the position moves past what was inserted.
TEST_F(TreeTest, InsertLengthsAreCharactersClampedToTheText) {
    update();
    AtkEditableText* text = ATK_EDITABLE_TEXT(node("Input :"));
    // -1 takes the whole string, and 1000 is clamped to its five characters. A length of 2 takes
    // two characters, "hé", which is three bytes. 0 still queues a request, with empty text.
    for (const auto& [length, expected] : std::vector<std::pair<gint, std::string>>{
             {-1, "héllo"}, {2, "hé"}, {5, "héllo"}, {1000, "héllo"}, {0, ""}}) {
        gint position = 3;
        atk_editable_text_insert_text(text, "héllo", length, &position);
        const std::vector<Request> requests = tree.take_requests();
        ASSERT_EQ(requests.size(), 1u) << length;
        EXPECT_EQ(requests[0].kind, Request::Kind::InsertText);
        EXPECT_EQ(requests[0].text, expected) << length;
        EXPECT_EQ(requests[0].start, 3);
        // The position moves by characters, not bytes: after "hé" it goes from 3 to 5.
        EXPECT_EQ(position, 3 + static_cast<gint>(g_utf8_strlen(expected.c_str(), -1)));
    }
    atk_editable_text_delete_text(text, 2, 4);
    // A reversed range queues nothing, so only the first delete reaches the queue.
    atk_editable_text_delete_text(text, 4, 2);  // nothing to delete
    const std::vector<Request> requests = tree.take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, Request::Kind::DeleteText);
    EXPECT_EQ(requests[0].start, 2);
    EXPECT_EQ(requests[0].end, 4);
}

// Caret and selection calls become one kind of request, in characters, for
// the loop to apply in order: a negative end is the text's end, only the
// one selection there is can be set or removed.
TEST_F(TreeTest, CaretAndSelectionCallsAreQueuedAsSelections) {
    // The box reports a caret at 4 with 2 to 4 selected. Removing the selection later collapses it
    // at that caret.
    screen.input_caret = 4;
    screen.input_selection_start = 2;
    screen.input_selection_end = 4;
    update();
    AtkText* text = ATK_TEXT(node("Input :"));
    EXPECT_TRUE(atk_text_set_caret_offset(text, 3));
    EXPECT_TRUE(atk_text_set_caret_offset(text, -1));
    EXPECT_TRUE(atk_text_set_selection(text, 0, 1, 5));
    EXPECT_FALSE(atk_text_set_selection(text, 1, 1, 5));  // no second selection
    EXPECT_TRUE(atk_text_add_selection(text, -3, -1));
    EXPECT_FALSE(atk_text_remove_selection(text, 1));
    EXPECT_TRUE(atk_text_remove_selection(text, 0));  // collapses at the caret
    const std::vector<Request> requests = tree.take_requests();
    // A caret or selection end of -1 becomes the largest long, meaning the text's end however long
    // it grows before the loop applies it.
    const long end = std::numeric_limits<long>::max();
    // From each call above, in order: caret at 3; caret -1 at the end; selection 0 set to 1..5;
    // the add, with -3 clamped to 0 and -1 to the end; the removal, collapsing at caret 4.
    const std::vector<std::pair<long, long>> expected{{3, 3}, {end, end}, {1, 5}, {0, end}, {4, 4}};
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t at = 0; at < requests.size(); ++at) {
        EXPECT_EQ(requests[at].kind, Request::Kind::Select) << at;
        EXPECT_EQ(requests[at].key, "input") << at;
        EXPECT_EQ(std::make_pair(requests[at].start, requests[at].end), expected[at]) << at;
    }
    // Start equal to end means nothing is selected, so there is no selection 0 to remove.
    screen.input_selection_start = screen.input_selection_end = 4;
    update();
    EXPECT_FALSE(atk_text_remove_selection(text, 0));  // nothing selected
}

// A character drawn has its glyph's rectangle, on the screen or in the
// window; one not drawn (scrolled away, past the line) an empty one at 0, 0. A point over a
// glyph gives its character.
TEST_F(TreeTest, CharacterExtentsAreTheDrawnGlyphs) {
    // "héllo" drawn from x 12, y 22; é is two bytes.
    WidgetLine line;
    // Glyph offsets are bytes in the field: é starts at byte 1 and takes two, so the next glyph
    // starts at byte 3. Character 2 is therefore the glyph at x 28.
    line.text = "héllo";
    line.rect = {12.0f, 22.0f, 40.0f, 16.0f};
    line.glyphs = {
        {0, 12.0f, 8.0f}, {1, 20.0f, 8.0f}, {3, 28.0f, 8.0f}, {4, 36.0f, 8.0f}, {5, 44.0f, 8.0f}};
    screen.input_lines = {line};
    update();
    AtkText* text = ATK_TEXT(node("Input :"));
    struct Case {
        gint offset;
        AtkCoordType coords;
        std::vector<gint> expected;
    };
    // Character 2 on the screen is 100+28, 50+22, with the line's height of 16. Character 5 is the
    // space after "héllo", beyond this drawn line; 14 lies in "second line", which has no line
    // drawn here.
    const Case cases[] = {
        {2, ATK_XY_SCREEN, {128, 72, 8, 16}},
        {2, ATK_XY_WINDOW, {28, 22, 8, 16}},
        {0, ATK_XY_WINDOW, {12, 22, 8, 16}},
        // drawn on no line
        {5, ATK_XY_WINDOW, {0, 0, 0, 0}},
        // not in sight
        {14, ATK_XY_WINDOW, {0, 0, 0, 0}},
        // ATK refuses it before asking
        {-2, ATK_XY_WINDOW, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        gint x = 0, y = 0, width = 0, height = 0;
        atk_text_get_character_extents(text, c.offset, &x, &y, &width, &height, c.coords);
        EXPECT_EQ(std::vector<gint>({x, y, width, height}), c.expected) << c.offset;
    }
    // Screen 131, 80 is window 31, 30, inside the glyph at 28..36 and the line at 22..38, so
    // character 2. At window y 60 the point is below every line, giving -1.
    EXPECT_EQ(atk_text_get_offset_at_point(text, 131, 80, ATK_XY_SCREEN), 2);
    EXPECT_EQ(atk_text_get_offset_at_point(text, 13, 23, ATK_XY_WINDOW), 0);
    EXPECT_EQ(atk_text_get_offset_at_point(text, 13, 60, ATK_XY_WINDOW), -1);
}

// Two more identical frames must emit no signal on any node watched, the frame included.
TEST_F(TreeTest, AnUnchangedFrameAnnouncesNothing) {
    update();
    Signals signals;
    for (const char* name : {"Ready", "Input :", "SHA-256", "Text Hash", "Mode"}) {
        signals.watch(node(name));
    }
    AtkObject* window = frame();
    signals.watch(window);
    update();
    update();
    EXPECT_EQ(signals.seen, std::vector<std::string>());
    g_object_unref(window);
}

// Each change is announced in the first frame after it; the second update with the same records
// adds nothing.
TEST_F(TreeTest, ChangesAreAnnouncedOnce) {
    update();
    Signals status, input, button, text_tab, file_tab;
    status.watch(node("Ready"));
    input.watch(node("Input :"));
    button.watch(node("SHA-256"));
    text_tab.watch(node("Text Hash"));
    file_tab.watch(node("File Hash"));

    screen.status = "Switched to File Hash mode";
    screen.input = "héllo there wörld\nsecond line";
    screen.button_enabled = false;
    screen.file_tab = true;
    screen.focused_key = "File Hash";
    update();
    update();

    EXPECT_EQ(status.seen, std::vector<std::string>({"property:accessible-name"}));
    // "there " was inserted at character 6, six characters long; the rest of the text is
    // unchanged, so an insert is told rather than a whole new text.
    EXPECT_EQ(input.seen, std::vector<std::string>({"insert:6:6:there "}));
    EXPECT_EQ(button.seen, std::vector<std::string>({"state:enabled-", "state:sensitive-"}));
    EXPECT_EQ(text_tab.seen, std::vector<std::string>({"state:selected-"}));
    // The tab that became shown is selected before it is focused, both in the same frame.
    EXPECT_EQ(file_tab.seen, std::vector<std::string>({"state:selected+", "state:focused+"}));

    // Focus moves between widgets: the old holder is told it lost focus and the new one that it
    // gained it.
    screen.focused_key = "SHA-256";
    update();
    EXPECT_EQ(file_tab.seen.back(), "state:focused-");
    EXPECT_EQ(button.seen.back(), "state:focused+");
}

// A screen reader that hears of a box's caret before its focus moves its
// attention there silently: focus first, then what the text did.
TEST_F(TreeTest, ABoxReachedByTabHasItsFocusAnnouncedBeforeItsCaret) {
    screen.focused_key = "SHA-256";
    update();
    Signals input;
    input.watch(node("Input :"));
    screen.focused_key = "input";
    screen.input_caret = 0;
    // The box gains focus and a caret in the same frame: focused+ comes before caret:0. In the
    // next frame the insertion of "x" is told before the caret moves to 1.
    update();
    screen.input = "xhéllo wörld\nsecond line";
    screen.input_caret = 1;
    update();
    EXPECT_EQ(input.seen,
              std::vector<std::string>({"state:focused+", "caret:0", "insert:0:1:x", "caret:1"}));
}

// A widget added at the end goes in before the notification, at index 8. Renaming it keeps the
// node because its key stays; dropping it removes the node and marks it defunct.
TEST_F(TreeTest, WidgetsThatComeAndGoAreAddedAndRemoved) {
    update();
    AtkObject* window = frame();
    Signals signals;
    signals.watch(window);
    WidgetRecordList widgets = screen.record();
    widgets.push_back(
        widget(WidgetKind::Label, "✓ MATCH - Hashes are identical!", "compare-result"));
    tree.update(widgets, {100, 50, 550, 600, true});
    EXPECT_EQ(signals.seen, std::vector<std::string>({"children:8"}));
    AtkObject* result = node("✓ MATCH - Hashes are identical!");
    ASSERT_NE(result, nullptr);
    // A reference of our own keeps the node alive after the tree lets it go, so its defunct state
    // can still be read.
    g_object_ref(result);
    widgets.back().text = "✗ NO MATCH - Hashes differ!";
    tree.update(widgets, {100, 50, 550, 600, true});
    EXPECT_EQ(node("✗ NO MATCH - Hashes differ!"), result);  // the same node, renamed
    update();
    EXPECT_EQ(signals.seen, std::vector<std::string>({"children:8", "children:8"}));
    EXPECT_TRUE(has_state(result, ATK_STATE_DEFUNCT));
    g_object_unref(result);
    g_object_unref(window);
}

// The frame's children-changed::remove must carry a live object: a screen
// reader's bridge reads it. A key may change role (keys are captions) or
// vanish and come back.
TEST_F(TreeTest, ChildrenListsNeverHoldAFreedNode) {
    struct Removal {
        AtkObject* watched = nullptr;  // weak: null once finalized
        bool dangling = false;
        int removed = 0;
    } removal;
    update();
    AtkObject* window = frame();
    const gulong handler = g_signal_connect(
        window, "children-changed::remove",
        G_CALLBACK(+[](AtkObject* parent, guint, gpointer child, Removal* seen) {
            ++seen->removed;
            const std::vector<AtkObject*>& listed = node_data(parent).children;
            seen->dangling = seen->dangling || (child != nullptr && seen->watched == nullptr) ||
                             std::find(listed.begin(), listed.end(), child) != listed.end();
        }),
        &removal);
    // Two passes: the same key drawn as a label, where a new node must replace the button, and the
    // key gone from the frame. Each must emit exactly one removal.
    for (const bool vanish : {false, true}) {
        removal = {};
        AtkObject* button = node("SHA-256");
        ASSERT_NE(button, nullptr);
        removal.watched = button;
        g_object_add_weak_pointer(G_OBJECT(button), reinterpret_cast<gpointer*>(&removal.watched));
        WidgetRecordList widgets = screen.record();
        for (WidgetRecord& each : widgets) {
            if (each.key == "SHA-256") {
                each.kind = WidgetKind::Label;  // the same key, another role
            }
        }
        if (vanish) {
            std::erase_if(widgets, [](const WidgetRecord& each) { return each.key == "SHA-256"; });
        }
        tree.update(widgets, {100, 50, 550, 600, true});
        EXPECT_EQ(removal.removed, 1) << vanish;
        EXPECT_FALSE(removal.dangling) << vanish;
        // GObject clears the weak pointer itself when the node is finalized, so it is removed only
        // while the node is alive.
        if (removal.watched != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(removal.watched),
                                         reinterpret_cast<gpointer*>(&removal.watched));
        }
        update();  // back as a button
        AtkObject* back = node("SHA-256");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(atk_object_get_role(back), ATK_ROLE_PUSH_BUTTON);
    }
    g_signal_handler_disconnect(window, handler);
    g_object_unref(window);
}

// A focused button replaced by a spinner and a label: the screen reader is
// told of what took its place, then of the button when it is back; with
// nothing in its place, of the next widget in reading order.
TEST_F(TreeTest, AVanishedFocusMovesToTheNearestWidgetThatStays) {
    // One widget a row, so that places tell widgets apart.
    const auto laid_out = [](WidgetRecordList widgets) {
        // Row y = 20 + 50 × index gives each widget its own place, so the nearest widget to a
        // vanished one can be told by position.
        for (std::size_t index = 0; index < widgets.size(); ++index) {
            widgets[index].rect = {10.0f, 20.0f + 50.0f * static_cast<float>(index), 200.0f, 40.0f};
        }
        return widgets;
    };
    screen.focused_key = "SHA-256";
    tree.update(laid_out(screen.record()), {100, 50, 550, 600, true});
    const auto busy = [&](bool keep_place) {
        WidgetRecordList widgets = laid_out(screen.record());
        const auto button = std::find_if(widgets.begin(), widgets.end(),
                                         [](const auto& each) { return each.key == "SHA-256"; });
        WidgetRecord spinner = widget(WidgetKind::Spinner, "", "spinner");
        WidgetRecord label = widget(WidgetKind::Label, "Allocating...", "Allocating...", true);
        spinner.rect = {10.0f, button->rect.y, 20.0f, 40.0f};
        label.rect = {40.0f, button->rect.y, 100.0f, 40.0f};
        const auto at = widgets.erase(button);
        if (keep_place) {
            // Inner insert puts the label at the button's place and the outer one puts the spinner
            // before it, both on the button's row.
            widgets.insert(widgets.insert(at, label), spinner);
        }
        return widgets;
    };
    Signals label_signals, button_signals, choice_signals;
    button_signals.watch(node("SHA-256"));
    tree.update(busy(true), {100, 50, 550, 600, true});
    AtkObject* label = node("Allocating...");
    ASSERT_NE(label, nullptr);
    // Focus passes to the label that took the button's place, and the next identical frame tells
    // nothing new.
    EXPECT_TRUE(has_state(label, ATK_STATE_FOCUSED));
    label_signals.watch(label);
    tree.update(busy(true), {100, 50, 550, 600, true});
    EXPECT_EQ(label_signals.seen, std::vector<std::string>());  // told once
    tree.update(laid_out(screen.record()), {100, 50, 550, 600, true});
    // When the button returns, the label loses focus and is then marked defunct, and the button
    // has the focus again.
    EXPECT_EQ(label_signals.seen, std::vector<std::string>({"state:focused-", "state:defunct+"}));
    AtkObject* button = node("SHA-256");
    EXPECT_TRUE(has_state(button, ATK_STATE_FOCUSED));

    choice_signals.watch(node("16 MB"));
    // With nothing drawn in the button's place, focus goes to "16 MB", the next widget in reading
    // order.
    tree.update(busy(false), {100, 50, 550, 600, true});
    EXPECT_EQ(choice_signals.seen, std::vector<std::string>({"state:focused+"}));
    EXPECT_TRUE(has_state(node("16 MB"), ATK_STATE_FOCUSED));
}

// Orca speaks a notification when it shows, wherever the focus is: each new
// status shows the frame's notification again, holding that text.
TEST_F(TreeTest, AStatusChangeShowsTheNotificationWithTheNewText) {
    update();
    // The notification is the frame's only unnamed node, and it is hidden until a status change.
    AtkObject* notification = node("");
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(atk_object_get_role(notification), ATK_ROLE_NOTIFICATION);
    EXPECT_FALSE(has_state(notification, ATK_STATE_SHOWING));
    Signals signals;
    signals.watch(notification);
    screen.status = "SHA-256 hash generated";
    update();
    update();
    // Name first, then showing, so a reader that speaks on showing already has the new text. The
    // second identical update adds nothing.
    EXPECT_EQ(signals.seen,
              std::vector<std::string>({"property:accessible-name", "state:showing+"}));
    EXPECT_STREQ(atk_object_get_name(notification), "SHA-256 hash generated");
    EXPECT_TRUE(has_state(notification, ATK_STATE_SHOWING));
    screen.status = "Copied output to clipboard";
    update();
    // A later status hides the notification before renaming it and showing it again, so each new
    // status is shown afresh.
    EXPECT_EQ(signals.seen, std::vector<std::string>({"property:accessible-name", "state:showing+",
                                                      "state:showing-", "property:accessible-name",
                                                      "state:showing+"}));
}

TEST_F(TreeTest, WindowActivationIsAnnounced) {
    update();
    AtkObject* window = frame();
    int activated = 0;
    int deactivated = 0;
    // `connect_swapped` passes the counter as the callback's first argument.
    g_signal_connect_swapped(window, "activate", G_CALLBACK(+[](int* count) { ++*count; }),
                             &activated);
    g_signal_connect_swapped(window, "deactivate", G_CALLBACK(+[](int* count) { ++*count; }),
                             &deactivated);
    // Two inactive frames emit a single deactivate, and the frame drops its active state. The
    // active frame after them emits one activate.
    tree.update(screen.record(), {100, 50, 550, 600, false});
    tree.update(screen.record(), {100, 50, 550, 600, false});
    EXPECT_EQ(deactivated, 1);
    EXPECT_FALSE(has_state(window, ATK_STATE_ACTIVE));
    update();
    EXPECT_EQ(activated, 1);
    g_object_unref(window);
}

}  // namespace
}  // namespace hashgen::accessibility
