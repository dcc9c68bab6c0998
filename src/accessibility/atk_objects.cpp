/*
 * Defines the GObject types that show widget records to ATK. The base node holds a NodeData
 * pointer and gives AtkComponent; subtypes chosen by role add action, text with editable text, or
 * value; the frame adds window states; the application lists the frame first, then foreign
 * windows. Queries read the node's facts and its shared TreeContext (window origin, activity).
 * Calls that would change a widget (click, caret, selection, edits) only queue a Request in the
 * context for a later frame. A node whose context is null reports DEFUNCT and drops requests.
 * install_atk_util hangs the root and the key snoopers on ATK's util type so ATK's class-level
 * callbacks can find them.
 */
#include "accessibility/atk_objects.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "accessibility/text_units.hpp"

// GObject's type macros are C: they cast freely.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace hashgen::accessibility {
namespace {

// ---------------------------------------------------------------------------
// Instance and class structs. Every object of ours is an HgNode: an
// AtkObject with the C++ facts behind it.

struct HgNode {
    // Must come first, so a pointer to the instance is also a pointer to its AtkObject.
    AtkObject parent;
    // Allocated in hg_node_init and deleted in node_finalize. GObject zero-fills instance memory
    // without running C++ constructors, so the C++ state lives behind a pointer.
    NodeData* data;
};
struct HgNodeClass {
    AtkObjectClass parent;
};

using HgActionNode = HgNode;
using HgActionNodeClass = HgNodeClass;
using HgTextNode = HgNode;
using HgTextNodeClass = HgNodeClass;
using HgValueNode = HgNode;
using HgValueNodeClass = HgNodeClass;
using HgFrame = HgNode;
using HgFrameClass = HgNodeClass;

struct HgApplication {
    AtkObject parent;
    AtkObject* frame;
    // Heap-allocated in hg_application_init for the same reason as NodeData. Index i here is
    // application child i + 1.
    std::vector<AtkObject*>* windows;  // owned references
};
struct HgApplicationClass {
    AtkObjectClass parent;
};

// Declared ahead because the callbacks below test against types that the G_DEFINE_TYPE macros
// further down define.
GType hg_node_get_type();
GType hg_action_node_get_type();
GType hg_text_node_get_type();
GType hg_value_node_get_type();
GType hg_frame_get_type();
GType hg_application_get_type();

// No type check: the caller must pass an HgNode or one of its subtypes.
NodeData& data_of(gpointer object) {
    return *reinterpret_cast<HgNode*>(object)->data;
}

// A null context marks an object out of the tree: its states say DEFUNCT, its text reads empty and
// its requests are dropped.
bool in_tree(const NodeData& data) {
    return data.context != nullptr;
}

// ---------------------------------------------------------------------------
// AtkObject

gint node_get_n_children(AtkObject* object) {
    return static_cast<gint>(data_of(object).children.size());
}

AtkObject* node_ref_child(AtkObject* object, gint index) {
    const std::vector<AtkObject*>& children = data_of(object).children;
    // Out of range gives null. Otherwise the caller receives a new reference, as ATK's ref_child
    // expects.
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        return nullptr;
    }
    return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)]));
}

gint node_get_index_in_parent(AtkObject* object) {
    AtkObject* parent = object->accessible_parent;
    if (parent == nullptr) {
        return -1;
    }
    // Under one of our nodes, the index is the position in the parent's children list, or -1 if
    // the parent no longer lists this object.
    if (G_TYPE_CHECK_INSTANCE_TYPE(parent, hg_node_get_type())) {
        const std::vector<AtkObject*>& siblings = data_of(parent).children;
        const auto found = std::find(siblings.begin(), siblings.end(), object);
        return found == siblings.end() ? -1 : static_cast<gint>(found - siblings.begin());
    }
    // Any other parent is the application, whose child 0 is the frame.
    return 0;  // the frame under the application
}

AtkStateSet* node_ref_state_set(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const NodeData& data = data_of(object);
    if (!in_tree(data)) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const NodeFacts& facts = data.facts;
    // An empty notification lacks VISIBLE and SHOWING, so it first appears with the text it holds.
    if (facts.role == NodeRole::Notification && facts.name.empty()) {
        return states;  // shown once it has something to tell
    }
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (facts.enabled) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (is_actionable(facts.role) || has_text(facts.role)) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    }
    // An object standing in for a vanished focused widget reports FOCUSED as well.
    if (facts.focused || data.focus_stand_in) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    switch (facts.role) {
        case NodeRole::PageTab:
            atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
            if (facts.selected) {
                atk_state_set_add_state(states, ATK_STATE_SELECTED);
            }
            break;
        case NodeRole::RadioButton:
            atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
            if (facts.selected) {
                atk_state_set_add_state(states, ATK_STATE_CHECKED);
            }
            break;
        case NodeRole::Text:
            atk_state_set_add_state(states, ATK_STATE_EDITABLE);
            atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
            break;
        case NodeRole::Entry:
            atk_state_set_add_state(states, ATK_STATE_EDITABLE);
            atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
            break;
        case NodeRole::StatusBar:
        case NodeRole::ProgressBar:
        case NodeRole::Animation:
            atk_state_set_add_state(states, ATK_STATE_ANIMATED);
            break;
        default:
            break;
    }
    return states;
}

AtkAttributeSet* node_get_attributes(AtkObject* object) {
    if (data_of(object).facts.role != NodeRole::Heading) {
        return nullptr;
    }
    // Headings always report level "1". The list and strings are GLib allocations for the caller
    // to free.
    auto* level = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    level->name = g_strdup("level");
    level->value = g_strdup("1");
    return g_slist_append(nullptr, level);
}

void node_finalize(GObject* object) {
    // The subtypes set no finalize of their own, so chaining straight to AtkObject's covers them
    // all.
    delete reinterpret_cast<HgNode*>(object)->data;
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// ---------------------------------------------------------------------------
// AtkComponent: the record's rectangle, moved to the screen.

void node_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
    const NodeData& data = data_of(component);
    const WidgetRect& rect = data.facts.rect;
    // The record's rectangle is in window pixels. Example: x 40 in a window at screen x 100 gives
    // 140 for SCREEN; under a parent node at x 30 it gives 10 for PARENT. WINDOW coordinates, and
    // SCREEN on a retired node, keep the record's values.
    float left = rect.x;
    float top = rect.y;
    if (coords == ATK_XY_SCREEN && in_tree(data)) {
        left += static_cast<float>(data.context->window_x);
        top += static_cast<float>(data.context->window_y);
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = ATK_OBJECT(component)->accessible_parent;
        if (parent != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(parent, hg_node_get_type()) &&
            !G_TYPE_CHECK_INSTANCE_TYPE(parent, hg_frame_get_type())) {
            left -= data_of(parent).facts.rect.x;
            top -= data_of(parent).facts.rect.y;
        }
    }
    *x = static_cast<gint>(std::lround(left));
    *y = static_cast<gint>(std::lround(top));
    *width = static_cast<gint>(std::lround(rect.width));
    *height = static_cast<gint>(std::lround(rect.height));
}

AtkLayer node_get_layer(AtkComponent*) {
    return ATK_LAYER_WIDGET;
}

void component_init(AtkComponentIface* iface) {
    iface->get_extents = node_get_extents;
    iface->get_layer = node_get_layer;
}

// ---------------------------------------------------------------------------
// AtkAction: "click" asks the loop to click the widget in its next frame.

gboolean action_do(AtkAction* action, gint index) {
    NodeData& data = data_of(action);
    // Only action 0 exists. A retired or disabled widget refuses it.
    if (index != 0 || !in_tree(data) || !data.facts.enabled) {
        return FALSE;
    }
    // Nothing is clicked here: the request carries the widget's key, and whoever drains the
    // context acts on it.
    data.context->requests.push_back({Request::Kind::Press, data.facts.key, {}});
    return TRUE;
}

gint action_get_n_actions(AtkAction*) {
    return 1;
}

const gchar* action_get_name(AtkAction*, gint index) {
    return index == 0 ? "click" : nullptr;
}

const gchar* action_get_description(AtkAction*, gint index) {
    return index == 0 ? "Clicks the widget" : nullptr;
}

void action_init(AtkActionIface* iface) {
    iface->do_action = action_do;
    iface->get_n_actions = action_get_n_actions;
    iface->get_name = action_get_name;
    iface->get_localized_name = action_get_name;
    iface->get_description = action_get_description;
}

// ---------------------------------------------------------------------------
// AtkText and AtkEditableText: read from the box's field itself.

std::string_view field_of(gpointer object) {
    const NodeData& data = data_of(object);
    // Reads the live string the record points to. A retired node, or one with no field, reads as
    // empty.
    if (!in_tree(data) || data.facts.field == nullptr) {
        return {};
    }
    return *data.facts.field;
}

gchar* copy_span(std::string_view text, ByteSpan span) {
    // The span is in bytes and must lie within the text, with begin not past end.
    return g_strndup(text.data() + span.begin, span.end - span.begin);
}

gchar* text_get_text(AtkText* object, gint start, gint end) {
    const std::string_view text = field_of(object);
    // ATK offsets are in characters and are turned into bytes. A negative start counts as 0 and a
    // negative end as the text's end. An end before the start gives "", for example start 5 with
    // end 2.
    const std::size_t begin = byte_of_character(text, std::max(start, 0));
    const std::size_t stop = end < 0 ? text.size() : byte_of_character(text, end);
    return copy_span(text, {begin, std::max(begin, stop)});
}

gint text_get_character_count(AtkText* object) {
    return static_cast<gint>(count_characters(field_of(object)));
}

gint text_get_caret_offset(AtkText* object) {
    // A caret of -1 (none) is reported as 0.
    return std::max(data_of(object).facts.caret, 0);
}

gunichar text_get_character_at_offset(AtkText* object, gint offset) {
    const std::string_view text = field_of(object);
    const std::size_t at = byte_of_character(text, offset);
    // An offset at or past the end gives 0. Bytes that are not valid UTF-8 give
    // g_utf8_get_char_validated's error values.
    if (at >= text.size()) {
        return 0;
    }
    return g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
}

TextUnit unit_of(AtkTextBoundary boundary) {
    // Word start and word end both become Word, and every sentence, line or paragraph boundary
    // becomes Line.
    switch (boundary) {
        case ATK_TEXT_BOUNDARY_CHAR:
            return TextUnit::Character;
        case ATK_TEXT_BOUNDARY_WORD_START:
        case ATK_TEXT_BOUNDARY_WORD_END:
            return TextUnit::Word;
        default:
            return TextUnit::Line;
    }
}

// A single body serves ATK's at, before and after queries. The byte span found is turned back into
// characters: start is the character index of span.begin, and end adds the characters inside the
// span.
template <ByteSpan (*Find)(std::string_view, std::size_t, TextUnit)>
gchar* text_unit(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    const std::string_view text = field_of(object);
    const ByteSpan span = Find(text, byte_of_character(text, offset), unit_of(boundary));
    *start = static_cast<gint>(character_of_byte(text, span.begin));
    *end = *start +
           static_cast<gint>(count_characters(text.substr(span.begin, span.end - span.begin)));
    return copy_span(text, span);
}

// Declared ahead because the text callbacks above its definition use it.
void request_edit(gpointer object, Request request);

// Offsets as ATK gives them: a negative end means the text's end.
long end_offset(gint offset) {
    // The maximum long stands for "to the text's end" in the request.
    return offset < 0 ? std::numeric_limits<long>::max() : offset;
}

gboolean text_set_caret_offset(AtkText* object, gint offset) {
    const long at = end_offset(offset);
    // A caret move is a Select request whose start and end are the same offset.
    request_edit(object, {Request::Kind::Select, {}, {}, at, at});
    return TRUE;
}

// One selection only: adding one replaces it, as a GTK text view does.
gboolean text_set_selection(AtkText* object, gint index, gint start, gint end) {
    if (index != 0) {
        return FALSE;
    }
    // A negative start counts as 0.
    request_edit(object, {Request::Kind::Select, {}, {}, std::max(start, 0), end_offset(end)});
    return TRUE;
}

gboolean text_add_selection(AtkText* object, gint start, gint end) {
    return text_set_selection(object, 0, start, end);
}

gboolean text_remove_selection(AtkText* object, gint index) {
    const NodeFacts& facts = data_of(object).facts;
    // Fails when there is no selection, that is when its end is not past its start.
    if (index != 0 || facts.selection_end <= facts.selection_start) {
        return FALSE;
    }
    // The selection collapses to the caret, with a caret of -1 becoming 0.
    const long caret = std::max(facts.caret, 0);
    request_edit(object, {Request::Kind::Select, {}, {}, caret, caret});
    return TRUE;
}

// A point in the window's pixels, moved to what `coords` asks for: the
// screen, or a box's parent as its component extents are.
void place_point(AtkText* object, float& left, float& top, AtkCoordType coords) {
    // Applies to one point the same move that node_get_extents applies to a rectangle.
    const NodeData& data = data_of(object);
    if (coords == ATK_XY_SCREEN && in_tree(data)) {
        left += static_cast<float>(data.context->window_x);
        top += static_cast<float>(data.context->window_y);
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = ATK_OBJECT(object)->accessible_parent;
        if (parent != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(parent, hg_node_get_type()) &&
            !G_TYPE_CHECK_INSTANCE_TYPE(parent, hg_frame_get_type())) {
            left -= data_of(parent).facts.rect.x;
            top -= data_of(parent).facts.rect.y;
        }
    }
}

// Characters on the lines in sight have their drawn rectangle; any other
// (scrolled away, past the end, a line feed) has an empty one at 0, 0:
// ATK turns a negative width around, so -1s would not arrive as such.
void text_get_character_extents(AtkText* object, gint offset, gint* x, gint* y, gint* width,
                                gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = 0;
    const NodeFacts& facts = data_of(object).facts;
    if (offset < 0 || facts.lines.empty()) {
        return;
    }
    // Glyphs carry byte offsets, so the character offset is turned into bytes and every drawn
    // glyph is searched. A character with no drawn glyph keeps the empty rectangle.
    const std::size_t at = byte_of_character(field_of(object), offset);
    for (const WidgetLine& line : facts.lines) {
        for (const WidgetGlyph& glyph : line.glyphs) {
            if (glyph.offset == at) {
                float left = glyph.x;
                // A glyph takes its vertical position and height from its line.
                float top = line.rect.y;
                place_point(object, left, top, coords);
                *x = static_cast<gint>(std::lround(left));
                *y = static_cast<gint>(std::lround(top));
                *width = static_cast<gint>(std::lround(glyph.width));
                *height = static_cast<gint>(std::lround(line.rect.height));
                return;
            }
        }
    }
}

// The character drawn under a point, or -1 where none is.
gint text_get_offset_at_point(AtkText* object, gint x, gint y, AtkCoordType coords) {
    const NodeFacts& facts = data_of(object).facts;
    float left = 0.0f;
    float top = 0.0f;
    // Moving the origin gives the shift to take off, which brings the point back to window pixels.
    // Example: screen point 150, 80 in a window at 100, 50 becomes 50, 30.
    place_point(object, left, top, coords);
    const float px = static_cast<float>(x) - left;
    const float py = static_cast<float>(y) - top;
    for (const WidgetLine& line : facts.lines) {
        // Lines and glyphs are half-open, [y, y + height) and [x, x + width), so a point between
        // glyphs finds none.
        if (py < line.rect.y || py >= line.rect.y + line.rect.height) {
            continue;
        }
        for (const WidgetGlyph& glyph : line.glyphs) {
            if (px >= glyph.x && px < glyph.x + glyph.width) {
                return static_cast<gint>(character_of_byte(field_of(object), glyph.offset));
            }
        }
    }
    return -1;
}

gint text_get_n_selections(AtkText* object) {
    const NodeFacts& facts = data_of(object).facts;
    // There is one selection only when it starts at 0 or later and is not empty.
    return facts.selection_start >= 0 && facts.selection_end > facts.selection_start ? 1 : 0;
}

gchar* text_get_selection(AtkText* object, gint index, gint* start, gint* end) {
    const NodeFacts& facts = data_of(object).facts;
    if (index != 0 || text_get_n_selections(object) == 0) {
        *start = *end = 0;
        return nullptr;
    }
    *start = facts.selection_start;
    *end = facts.selection_end;
    return text_get_text(object, *start, *end);
}

// Plain text: a single run without attributes over all of it. A screen reader
// splits what it speaks at run ends, so a run must cover the text.
AtkAttributeSet* text_get_run_attributes(AtkText* object, gint, gint* start, gint* end) {
    *start = 0;
    *end = text_get_character_count(object);
    return nullptr;
}

void text_init(AtkTextIface* iface) {
    iface->get_text = text_get_text;
    iface->get_character_count = text_get_character_count;
    iface->get_caret_offset = text_get_caret_offset;
    iface->get_character_at_offset = text_get_character_at_offset;
    // The three unit queries share text_unit and differ only in the finder they call.
    iface->get_text_at_offset = text_unit<unit_at>;
    iface->get_text_before_offset = text_unit<unit_before>;
    iface->get_text_after_offset = text_unit<unit_after>;
    iface->get_n_selections = text_get_n_selections;
    iface->get_selection = text_get_selection;
    iface->set_caret_offset = text_set_caret_offset;
    iface->get_character_extents = text_get_character_extents;
    iface->get_offset_at_point = text_get_offset_at_point;
    iface->set_selection = text_set_selection;
    iface->add_selection = text_add_selection;
    iface->remove_selection = text_remove_selection;
    iface->get_run_attributes = text_get_run_attributes;
}

// Every edit goes through here: it adds the node's key and queues the request. On a retired node
// the request is dropped.
void request_edit(gpointer object, Request request) {
    NodeData& data = data_of(object);
    if (in_tree(data)) {
        request.key = data.facts.key;
        data.context->requests.push_back(std::move(request));
    }
}

void editable_set_text_contents(AtkEditableText* object, const gchar* text) {
    // A null text is treated as "", so the request asks to replace the contents with nothing.
    request_edit(object, {Request::Kind::SetText, {}, text != nullptr ? text : "", 0, -1});
}

// `length` counts characters of `inserted` (a client's claim: never more
// than it holds; negative for all of it).
void editable_insert_text(AtkEditableText* object, const gchar* inserted, gint length,
                          gint* position) {
    std::string_view piece = inserted != nullptr ? inserted : "";
    if (length >= 0) {
        // Characters become bytes. Example: "héllo" with length 2 keeps "hé", which is 3 bytes.
        piece = piece.substr(0, byte_of_character(piece, length));
    }
    // A negative position counts as 0. The position then moves past the insert, as ATK expects:
    // inserting 2 characters at 4 leaves it at 6.
    const long at = std::max(*position, 0);
    *position = static_cast<gint>(at + count_characters(piece));
    request_edit(object, {Request::Kind::InsertText, {}, std::string(piece), at, -1});
}

void editable_delete_text(AtkEditableText* object, gint start, gint end) {
    const long from = std::max(start, 0);
    // A negative end deletes to the end. A range that is empty or reversed, such as 3 to 3, queues
    // nothing.
    if (end < 0 || end > from) {
        request_edit(object, {Request::Kind::DeleteText, {}, {}, from, end < 0 ? -1 : end});
    }
}

void editable_init(AtkEditableTextIface* iface) {
    iface->set_text_contents = editable_set_text_contents;
    iface->insert_text = editable_insert_text;
    iface->delete_text = editable_delete_text;
}

// ---------------------------------------------------------------------------
// AtkValue: progress in percent.

void value_get_value_and_text(AtkValue* object, gdouble* value, gchar** text) {
    const NodeFacts& facts = data_of(object).facts;
    *value = facts.value;
    if (text != nullptr) {
        *text = g_strdup(facts.name.c_str());
    }
}

AtkRange* value_get_range(AtkValue*) {
    // The range is fixed at 0 to 100. Each call returns a new range for the caller.
    return atk_range_new(0.0, 100.0, nullptr);
}

void value_set_double(GValue* value, double number) {
    // g_value_init requires a GValue that is zeroed or unset.
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

void value_get_current(AtkValue* object, GValue* value) {
    value_set_double(value, data_of(object).facts.value);
}

void value_get_minimum(AtkValue*, GValue* value) {
    value_set_double(value, 0.0);
}

void value_get_maximum(AtkValue*, GValue* value) {
    value_set_double(value, 100.0);
}

void value_init(AtkValueIface* iface) {
    iface->get_value_and_text = value_get_value_and_text;
    iface->get_range = value_get_range;
    iface->get_current_value = value_get_current;
    iface->get_minimum_value = value_get_minimum;
    iface->get_maximum_value = value_get_maximum;
}

// ---------------------------------------------------------------------------
// The frame: states of a window, ACTIVE while the window has the focus.

AtkStateSet* frame_ref_state_set(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const NodeData& data = data_of(object);
    if (!in_tree(data)) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (const AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING, ATK_STATE_VISIBLE}) {
        atk_state_set_add_state(states, state);
    }
    // ACTIVE follows the window's input focus, which update copies into the shared context.
    if (data.context->window_active) {
        atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    }
    return states;
}

void frame_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                       AtkCoordType coords) {
    const NodeData& data = data_of(component);
    *x = *y = 0;
    // The frame sits at 0, 0 in its own window. Only SCREEN coordinates add the window's position.
    if (coords == ATK_XY_SCREEN && in_tree(data)) {
        *x = data.context->window_x;
        *y = data.context->window_y;
    }
    *width = static_cast<gint>(std::lround(data.facts.rect.width));
    *height = static_cast<gint>(std::lround(data.facts.rect.height));
}

void frame_component_init(AtkComponentIface* iface) {
    iface->get_extents = frame_get_extents;
    iface->get_layer = node_get_layer;
}

// AtkWindow has no members to fill; implementing it is what makes the frame test as a window.
void frame_window_init(AtkWindowIface*) {}

// ---------------------------------------------------------------------------
// The application: our frame, then the windows of another toolkit shown
// while it runs (the file dialog).

gint application_get_n_children(AtkObject* object) {
    auto* application = reinterpret_cast<HgApplication*>(object);
    // The frame comes first, then the foreign windows.
    return 1 + static_cast<gint>(application->windows->size());
}

AtkObject* application_ref_child(AtkObject* object, gint index) {
    auto* application = reinterpret_cast<HgApplication*>(object);
    if (index == 0) {
        return ATK_OBJECT(g_object_ref(application->frame));
    }
    // Child i (for i of 1 or more) is windows[i − 1]. A negative index is caught by the index < 0
    // test.
    const auto window = static_cast<std::size_t>(index - 1);
    if (index < 0 || window >= application->windows->size()) {
        return nullptr;
    }
    return ATK_OBJECT(g_object_ref((*application->windows)[window]));
}

AtkStateSet* application_ref_state_set(AtkObject*) {
    // The application object reports no states at all.
    return atk_state_set_new();
}

void application_finalize(GObject* object) {
    auto* application = reinterpret_cast<HgApplication*>(object);
    // Releases the references taken by add_application_window and by new_application_object.
    for (AtkObject* window : *application->windows) {
        g_object_unref(window);
    }
    delete application->windows;
    g_clear_object(&application->frame);
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// ---------------------------------------------------------------------------
// AtkUtil: the root and the key listeners. ATK asks these of its class,
// without user data: the root hangs on the class's type as qdata. The
// listeners the bridge puts on the objects' signals are ATK's own: it adds
// them when a screen reader comes and removes them when the last one goes
// and when the bridge shuts down.

GQuark root_quark() {
    return g_quark_from_static_string("hashgen-accessibility-root");
}

GQuark key_snoopers_quark() {
    return g_quark_from_static_string("hashgen-accessibility-key-snoopers");
}

KeySnoopers* key_snoopers() {
    // Null until install_atk_util runs and again after uninstall_atk_util.
    return static_cast<KeySnoopers*>(g_type_get_qdata(ATK_TYPE_UTIL, key_snoopers_quark()));
}

guint util_add_key_event_listener(AtkKeySnoopFunc listener, gpointer data) {
    KeySnoopers* snoopers = key_snoopers();
    // With no snoopers installed, no listener is added and the id is 0.
    return snoopers != nullptr ? snoopers->add(listener, data) : 0;
}

void util_remove_key_event_listener(guint id) {
    if (KeySnoopers* snoopers = key_snoopers()) {
        snoopers->remove(id);
    }
}

AtkObject* util_get_root() {
    // Type qdata holds no reference, so the application must outlive its installation.
    return static_cast<AtkObject*>(g_type_get_qdata(ATK_TYPE_UTIL, root_quark()));
}

const gchar* util_get_toolkit_name() {
    return "hashgen";
}

const gchar* util_get_toolkit_version() {
    return "1";
}

// ---------------------------------------------------------------------------
// Types

G_DEFINE_TYPE_WITH_CODE(HgNode, hg_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, component_init))
G_DEFINE_TYPE_WITH_CODE(HgActionNode, hg_action_node, hg_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, action_init))
G_DEFINE_TYPE_WITH_CODE(HgTextNode, hg_text_node, hg_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, text_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, editable_init))
G_DEFINE_TYPE_WITH_CODE(HgValueNode, hg_value_node, hg_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, value_init))
G_DEFINE_TYPE_WITH_CODE(HgFrame, hg_frame, hg_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, frame_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, frame_window_init))
G_DEFINE_TYPE(HgApplication, hg_application, ATK_TYPE_OBJECT)

void hg_node_class_init(HgNodeClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = node_get_n_children;
    atk->ref_child = node_ref_child;
    atk->get_index_in_parent = node_get_index_in_parent;
    atk->ref_state_set = node_ref_state_set;
    atk->get_attributes = node_get_attributes;
    G_OBJECT_CLASS(klass)->finalize = node_finalize;
}
void hg_node_init(HgNode* node) {
    // Runs for every node type, so each of them owns a NodeData from creation.
    node->data = new NodeData;
}
void hg_action_node_class_init(HgActionNodeClass*) {}
void hg_action_node_init(HgActionNode*) {}
void hg_text_node_class_init(HgTextNodeClass*) {}
void hg_text_node_init(HgTextNode*) {}
void hg_value_node_class_init(HgValueNodeClass*) {}
void hg_value_node_init(HgValueNode*) {}
void hg_frame_class_init(HgFrameClass* klass) {
    // The frame replaces only the state set. Its children, index and finalize come from the base
    // node.
    ATK_OBJECT_CLASS(klass)->ref_state_set = frame_ref_state_set;
}
void hg_frame_init(HgFrame*) {}
void hg_application_class_init(HgApplicationClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = application_get_n_children;
    atk->ref_child = application_ref_child;
    atk->ref_state_set = application_ref_state_set;
    G_OBJECT_CLASS(klass)->finalize = application_finalize;
}
void hg_application_init(HgApplication* application) {
    application->frame = nullptr;
    // Released in application_finalize.
    application->windows = new std::vector<AtkObject*>;
}

AtkRole atk_role_of(NodeRole role) {
    switch (role) {
        case NodeRole::Heading:
            return ATK_ROLE_HEADING;
        case NodeRole::Label:
            return ATK_ROLE_LABEL;
        case NodeRole::Separator:
            return ATK_ROLE_SEPARATOR;
        case NodeRole::PageTabList:
            return ATK_ROLE_PAGE_TAB_LIST;
        case NodeRole::PageTab:
            return ATK_ROLE_PAGE_TAB;
        case NodeRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case NodeRole::RadioButton:
            return ATK_ROLE_RADIO_BUTTON;
        case NodeRole::Text:
            return ATK_ROLE_TEXT;
        case NodeRole::Entry:
            return ATK_ROLE_ENTRY;
        case NodeRole::ProgressBar:
            return ATK_ROLE_PROGRESS_BAR;
        case NodeRole::StatusBar:
            return ATK_ROLE_STATUSBAR;
        case NodeRole::Animation:
            return ATK_ROLE_ANIMATION;
        case NodeRole::Notification:
            return ATK_ROLE_NOTIFICATION;
    }
    // Reached only by a value outside the enum's cases.
    return ATK_ROLE_UNKNOWN;
}

GType type_for(NodeRole role) {
    // The tests run in this order, so a role for which both is_actionable and has_text hold gets
    // only the action type.
    if (is_actionable(role)) {
        return hg_action_node_get_type();
    }
    if (has_text(role)) {
        return hg_text_node_get_type();
    }
    if (role == NodeRole::ProgressBar) {
        return hg_value_node_get_type();
    }
    return hg_node_get_type();
}

}  // namespace

AtkObject* new_widget_object(NodeRole role, TreeContext& context) {
    AtkObject* object = ATK_OBJECT(g_object_new(type_for(role), nullptr));
    // Setting facts.role now lets the state and attribute queries answer before the first record
    // arrives. The context must outlive the object.
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, atk_role_of(role));
    data_of(object).facts.role = role;
    data_of(object).context = &context;
    return object;
}

AtkObject* new_frame_object(const char* title, TreeContext& context) {
    // The frame's facts keep their defaults until update fills in its rectangle.
    AtkObject* object = ATK_OBJECT(g_object_new(hg_frame_get_type(), nullptr));
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, ATK_ROLE_FRAME);
    atk_object_set_name(object, title);
    data_of(object).context = &context;
    return object;
}

AtkObject* new_application_object(const char* name, AtkObject* frame) {
    AtkObject* object = ATK_OBJECT(g_object_new(hg_application_get_type(), nullptr));
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, ATK_ROLE_APPLICATION);
    atk_object_set_name(object, name);
    // The application holds its own reference to the frame. Setting the parent is what lets
    // node_get_index_in_parent place the frame at index 0.
    reinterpret_cast<HgApplication*>(object)->frame = ATK_OBJECT(g_object_ref(frame));
    atk_object_set_parent(frame, object);
    return object;
}

void add_application_window(AtkObject* application, AtkObject* window) {
    std::vector<AtkObject*>& windows = *reinterpret_cast<HgApplication*>(application)->windows;
    // A window that is already listed is ignored, so no second reference is taken.
    if (std::find(windows.begin(), windows.end(), window) != windows.end()) {
        return;
    }
    windows.push_back(ATK_OBJECT(g_object_ref(window)));
    atk_object_set_parent(window, application);
    // The size after the push equals the new window's child index, since the frame holds index 0.
    // For the first window this is 1.
    g_signal_emit_by_name(application, "children-changed::add", static_cast<guint>(windows.size()),
                          window);
}

void remove_application_window(AtkObject* application, AtkObject* window) {
    std::vector<AtkObject*>& windows = *reinterpret_cast<HgApplication*>(application)->windows;
    const auto found = std::find(windows.begin(), windows.end(), window);
    if (found == windows.end()) {
        return;
    }
    // Adds 1 for the frame at index 0. The signal goes out before the unref, so the window is
    // still alive during handlers.
    const auto index = static_cast<guint>(found - windows.begin()) + 1;
    windows.erase(found);
    g_signal_emit_by_name(application, "children-changed::remove", index, window);
    g_object_unref(window);
}

NodeData& node_data(AtkObject* object) {
    return data_of(object);
}

void install_atk_util(AtkObject* application, KeySnoopers& snoopers) {
    g_type_set_qdata(ATK_TYPE_UTIL, root_quark(), application);
    g_type_set_qdata(ATK_TYPE_UTIL, key_snoopers_quark(), &snoopers);
    // Refs the util class so it exists before its callbacks are replaced; this reference is not
    // released here.
    AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = util_get_root;
    util->get_toolkit_name = util_get_toolkit_name;
    util->get_toolkit_version = util_get_toolkit_version;
    util->add_key_event_listener = util_add_key_event_listener;
    util->remove_key_event_listener = util_remove_key_event_listener;
}

void uninstall_atk_util() {
    // After this, get_root returns null and adding a key listener returns 0, though the class
    // callbacks stay in place.
    g_type_set_qdata(ATK_TYPE_UTIL, root_quark(), nullptr);
    g_type_set_qdata(ATK_TYPE_UTIL, key_snoopers_quark(), nullptr);
}

}  // namespace hashgen::accessibility
