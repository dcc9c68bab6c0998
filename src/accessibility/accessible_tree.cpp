#include "accessibility/accessible_tree.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

// ATK's focus tracker is deprecated, yet the bridge still turns it into the
// "focus:" event some screen readers follow.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace hashgen::accessibility {

namespace {

void notify_state(AtkObject* object, AtkStateType state, bool value) {
    atk_object_notify_state_change(object, state, value ? TRUE : FALSE);
}

}  // namespace

// The notification object lives as long as the tree; it is not in entries_, and update adds it as
// the frame's last child every frame.
AccessibleTree::AccessibleTree(const char* application_name, const char* window_title) {
    frame_ = new_frame_object(window_title, context_);
    application_ = new_application_object(application_name, frame_);
    notification_ = new_widget_object(NodeRole::Notification, context_);
    node_data(notification_).facts.key = "notification";
    atk_object_set_name(notification_, "");
}

// retire_all has already balanced its own extra reference on the notification, so these three
// unrefs match the objects the constructor made.
AccessibleTree::~AccessibleTree() {
    retire_all();
    g_object_unref(notification_);
    g_object_unref(application_);
    g_object_unref(frame_);
}

void AccessibleTree::retire_all() {
    NodeData& frame = node_data(frame_);
    // A cleared frame context means the tree was already retired: the bridge calls retire_all
    // before its own cleanup, the destructor calls it again, and this return makes the second call
    // do nothing.
    if (frame.context == nullptr) {
        return;
    }
    // Detaching the top-level children first sends their remove events while each object is still
    // alive.
    set_children(frame_, {});
    for (auto& [key, entry] : entries_) {
        retire(entry);
    }
    entries_.clear();
    // The notification is retired through a temporary entry; the extra reference keeps it alive
    // for the destructor's unref.
    Entry notification{notification_, {}};
    g_object_ref(notification_);  // retire() drops one reference
    retire(notification);
    frame.context = nullptr;
    notify_state(frame_, ATK_STATE_DEFUNCT, true);
}

std::vector<Request> AccessibleTree::take_requests() {
    return std::exchange(context_.requests, {});
}

void AccessibleTree::update_window(const WindowFacts& window) {
    context_.window_x = window.x;
    context_.window_y = window.y;
    NodeData& frame = node_data(frame_);
    frame.facts.rect = {0.0f, 0.0f, static_cast<float>(window.width),
                        static_cast<float>(window.height)};
    // Only a change of activity is signalled. The window's position goes to the shared context,
    // while the frame's own rect stays at the origin with the window's size.
    if (window.active != context_.window_active) {
        context_.window_active = window.active;
        notify_state(frame_, ATK_STATE_ACTIVE, window.active);
        g_signal_emit_by_name(frame_, window.active ? "activate" : "deactivate");
    }
}

AccessibleTree::Entry& AccessibleTree::entry_for(const NodeFacts& facts, bool& created) {
    auto found = entries_.find(facts.key);
    // Same key but a different role: the old entry moves to replaced_, where update still sees its
    // focus before retiring it, and a new object of the new role takes the key.
    if (found != entries_.end() && node_data(found->second.object).facts.role != facts.role) {
        replaced_.push_back(std::move(found->second));
        entries_.erase(found);
        found = entries_.end();
    }
    created = found == entries_.end();
    if (!created) {
        return found->second;
    }
    Entry& entry = entries_[facts.key];
    entry.object = new_widget_object(facts.role, context_);
    return entry;
}

// A reader still holding the object after this finds no children, context or text field behind it.
void AccessibleTree::retire(Entry& entry) {
    NodeData& data = node_data(entry.object);
    data.children.clear();
    data.context = nullptr;
    data.facts.field = nullptr;
    data.focus_stand_in = false;
    notify_state(entry.object, ATK_STATE_DEFUNCT, true);
    g_object_unref(entry.object);
    entry.object = nullptr;
}

// Emits only the difference between the old and new lists. For old [A,B,C] and new [C,D], B is
// removed at index 1, then A at index 0, then D is added at index 1.
void AccessibleTree::set_children(AtkObject* parent, std::vector<AtkObject*> children) {
    std::vector<AtkObject*>& current = node_data(parent).children;
    if (current == children) {
        return;
    }
    // Removals last to first, so each index is the one the reader knows.
    for (std::size_t index = current.size(); index-- > 0;) {
        if (std::find(children.begin(), children.end(), current[index]) == children.end()) {
            AtkObject* gone = current[index];
            current.erase(current.begin() + static_cast<std::ptrdiff_t>(index));
            g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(index),
                                  gone);
        }
    }
    // A snapshot of the survivors: an added child is one absent from it, whatever its new index.
    const std::vector<AtkObject*> kept = current;
    current = std::move(children);
    for (std::size_t index = 0; index < current.size(); ++index) {
        AtkObject* child = current[index];
        if (std::find(kept.begin(), kept.end(), child) == kept.end()) {
            if (child->accessible_parent != parent) {
                atk_object_set_parent(child, parent);
            }
            g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(index),
                                  child);
        }
    }
}

void AccessibleTree::update_label_relation(AtkObject* object, const std::string& before,
                                           const std::string& after) {
    // Relations follow the label's key, so an unchanged key leaves them as they are; an empty key
    // means no label.
    if (before == after) {
        return;
    }
    // The old label's relations are dropped only while its entry still holds an object.
    if (const auto old_label = entries_.find(before);
        !before.empty() && old_label != entries_.end() && old_label->second.object != nullptr) {
        atk_object_remove_relationship(object, ATK_RELATION_LABELLED_BY, old_label->second.object);
        atk_object_remove_relationship(old_label->second.object, ATK_RELATION_LABEL_FOR, object);
    }
    if (const auto new_label = entries_.find(after);
        !after.empty() && new_label != entries_.end()) {
        atk_object_add_relationship(object, ATK_RELATION_LABELLED_BY, new_label->second.object);
        atk_object_add_relationship(new_label->second.object, ATK_RELATION_LABEL_FOR, object);
    }
}

void AccessibleTree::announce_changes(Entry& entry, const NodeFacts& before, const NodeFacts& after,
                                      bool created) {
    AtkObject* object = entry.object;
    // A new object takes its name but no state or value events.
    if (created || before.name != after.name) {
        atk_object_set_name(object, after.name.c_str());
    }
    if (created) {
        return;
    }
    if (before.enabled != after.enabled) {
        notify_state(object, ATK_STATE_ENABLED, after.enabled);
        notify_state(object, ATK_STATE_SENSITIVE, after.enabled);
    }
    if (before.selected != after.selected) {
        notify_state(object,
                     after.role == NodeRole::RadioButton ? ATK_STATE_CHECKED : ATK_STATE_SELECTED,
                     after.selected);
    }
    if (before.value != after.value) {
        g_object_notify(G_OBJECT(object), "accessible-value");
    }
}

void AccessibleTree::emit_text_change(AtkObject* object, const CharEdit& edit) {
    if (edit.removed > 0) {
        g_signal_emit_by_name(object, "text-remove", static_cast<gint>(edit.offset),
                              static_cast<gint>(edit.removed), edit.removed_text.c_str());
    }
    if (edit.inserted > 0) {
        g_signal_emit_by_name(object, "text-insert", static_cast<gint>(edit.offset),
                              static_cast<gint>(edit.inserted), edit.inserted_text.c_str());
    }
}

void AccessibleTree::announce_text_change(Entry& entry, const NodeFacts& after, bool created) {
    const std::string& text = *after.field;
    // The entry stores the box's version on every call, the first included, so the next frame has
    // a version to compare against. A version of 0 makes the code fall back to comparing text.
    const std::uint64_t seen = std::exchange(entry.text_version, after.text_version);
    const bool versioned = !created && entry.text.taken() && seen != 0 && after.text_version != 0;
    if (versioned && seen == after.text_version) {
        return;  // the box made no change since: nothing to compare
    }
    // The edit log is used only if it reaches back to the last told version. With seen 5,
    // edits_from 3 and version 8, edits 6, 7 and 8 are emitted in order and 4 and 5 are skipped.
    // added sums their inserted minus removed characters and goes to follow with the new text.
    if (versioned && after.edits_known && after.edits_from <= seen && seen <= after.text_version) {
        // The edits this entry has not told yet, each where the box made it.
        long added = 0;
        for (const CharEdit& edit : after.edits) {
            if (edit.version > seen) {
                emit_text_change(entry.object, edit);
                added += edit.inserted - edit.removed;
            }
        }
        entry.text.follow(text, added);
        return;
    }
    // Written from outside the box, or its edits not all told: compare. A
    // moved version says it changed even where a long text's size and ends
    // do not.
    const bool changed = versioned && seen != after.text_version;
    // A new entry still takes its first snapshot here, so that later frames can compare with it,
    // but it emits nothing.
    if (std::optional<TextChange> change = entry.text.take(text, changed); change && !created) {
        emit_text_change(entry.object,
                         {0, change->offset, change->removed, change->inserted,
                          std::move(change->removed_text), std::move(change->inserted_text)});
    }
}

void AccessibleTree::announce_text(Entry& entry, const TextPosition& before, bool created) {
    AtkObject* object = entry.object;
    const NodeFacts& after = node_data(object).facts;
    if (after.field != nullptr) {
        announce_text_change(entry, after, created);
    }
    if (created) {
        return;
    }
    // A negative caret is never reported.
    if (before.caret != after.caret && after.caret >= 0) {
        g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(after.caret));
    }
    if (before.selection_start != after.selection_start ||
        before.selection_end != after.selection_end) {
        g_signal_emit_by_name(object, "text-selection-changed");
    }
}

// Steps run in a fixed order. Focus-lost events go out before the departed objects are retired.
// The focus is settled before text events, and order_ is replaced only after focus_stand_in has
// read it.
void AccessibleTree::update(const WidgetRecordList& widgets, const WindowFacts& window) {
    update_window(window);
    std::vector<NodeFacts> nodes = nodes_from_record(widgets);

    std::unordered_set<std::string> seen;
    std::unordered_map<std::string, std::vector<AtkObject*>> children;
    std::vector<AtkObject*> frame_children;
    std::vector<AtkObject*> focus_lost;
    AtkObject* focus_gained = nullptr;
    struct TextToAnnounce {
        Entry* entry;
        TextPosition before;
        bool created;
    };
    std::vector<TextToAnnounce> texts;
    for (NodeFacts& facts : nodes) {
        if (!seen.insert(facts.key).second) {
            continue;  // a key drawn twice in one frame: the first one counts
        }
        bool created = false;
        Entry& entry = entry_for(facts, created);
        NodeData& data = node_data(entry.object);
        // before keeps the last frame's facts, and data.facts now holds this frame's.
        const NodeFacts before = std::exchange(data.facts, facts);
        announce_changes(entry, before, data.facts, created);
        if (has_text(facts.role)) {
            texts.push_back(
                {&entry, {before.caret, before.selection_start, before.selection_end}, created});
        }
        update_label_relation(entry.object, created ? std::string() : before.labelled_by,
                              facts.labelled_by);
        // A new object gains focus if it is drawn focused; an existing one gains or loses it only
        // on a change. When several gain focus in one frame, the last one drawn wins.
        if (created ? facts.focused : before.focused != facts.focused) {
            if (facts.focused) {
                focus_gained = entry.object;
            } else {
                focus_lost.push_back(entry.object);
            }
        }
        (facts.parent_key.empty() ? frame_children : children[facts.parent_key])
            .push_back(entry.object);
    }

    // Widgets no longer drawn, or drawn in another role, leave the tree.
    std::optional<FocusGone> focus_gone;
    const auto leaving = [&](const Entry& entry) {
        const NodeData& data = node_data(entry.object);
        if (data.facts.focused || data.focus_stand_in) {
            focus_lost.push_back(entry.object);
            focus_gone = FocusGone{data.facts.rect, data.facts.key};
        }
    };
    for (const auto& [key, entry] : entries_) {
        if (seen.count(key) == 0) {
            leaving(entry);
        }
    }
    for (const Entry& entry : replaced_) {
        leaving(entry);
    }
    // Every entry gets a list, even an empty one, so a parent whose children all left is emptied.
    for (const auto& [key, entry] : entries_) {
        children.try_emplace(key);
    }
    for (auto& [key, list] : children) {
        // Lists named by a parent key that has no entry are dropped, and those children stay out
        // of the tree.
        if (const auto parent = entries_.find(key); parent != entries_.end()) {
            set_children(parent->second.object, std::move(list));
        }
    }
    frame_children.push_back(notification_);
    set_children(frame_, std::move(frame_children));
    for (AtkObject* object : focus_lost) {
        notify_state(object, ATK_STATE_FOCUSED, false);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (seen.count(it->first) == 0) {
            retire(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Replaced objects are retired only after their focus has been handled above.
    for (Entry& entry : replaced_) {
        retire(entry);
    }
    replaced_.clear();
    std::vector<std::string> order;
    for (const NodeFacts& facts : nodes) {
        order.push_back(facts.key);
    }
    const bool focus_drawn = std::any_of(nodes.begin(), nodes.end(),
                                         [](const NodeFacts& facts) { return facts.focused; });
    const auto stand_in = entries_.find(stand_in_key_);
    if (stand_in != entries_.end() && (focus_drawn || focus_gone)) {
        node_data(stand_in->second.object).focus_stand_in = false;
        notify_state(stand_in->second.object, ATK_STATE_FOCUSED, false);
    }
    if (stand_in == entries_.end() || focus_drawn || focus_gone) {
        stand_in_key_.clear();
    }
    // The focus vanished with its widget and no other has it: the screen
    // reader is told of the nearest one, not left on a dead object.
    if (focus_gone && !focus_drawn) {
        focus_gained = focus_stand_in(*focus_gone, order);
        if (focus_gained != nullptr) {
            node_data(focus_gained).focus_stand_in = true;
            stand_in_key_ = node_data(focus_gained).facts.key;
        }
    }
    order_ = std::move(order);
    if (focus_gained != nullptr) {
        notify_state(focus_gained, ATK_STATE_FOCUSED, true);
        atk_focus_tracker_notify(focus_gained);
    }
    // After the focus, as toolkits do: a screen reader that hears of a caret
    // in a box before the box's focus takes the focus silently.
    for (TextToAnnounce& text : texts) {
        announce_text(*text.entry, text.before, text.created);
    }
    announce(announcements_.next(nodes), nodes);
}

// Looks first through this frame's drawing order for a widget overlapping the gone widget's rect:
// a focusable one, else the first with a name, else any. Rects that only share an edge do not
// overlap. Failing that, it walks the last frame's order from the gone key, forward and then back,
// for a focusable widget still present, and returns null if none is found.
AtkObject* AccessibleTree::focus_stand_in(const FocusGone& gone,
                                          const std::vector<std::string>& order) {
    const auto overlaps = [&](const WidgetRect& rect) {
        return rect.x < gone.rect.x + gone.rect.width && gone.rect.x < rect.x + rect.width &&
               rect.y < gone.rect.y + gone.rect.height && gone.rect.y < rect.y + rect.height;
    };
    const auto focusable = [](const NodeFacts& facts) {
        return is_actionable(facts.role) || has_text(facts.role);
    };
    AtkObject* named = nullptr;
    AtkObject* any = nullptr;
    for (const std::string& key : order) {
        const auto found = entries_.find(key);
        if (found == entries_.end()) {
            continue;
        }
        const NodeFacts& facts = node_data(found->second.object).facts;
        if (!overlaps(facts.rect)) {
            continue;
        }
        if (focusable(facts)) {
            return found->second.object;
        }
        if (named == nullptr && !facts.name.empty()) {
            named = found->second.object;
        }
        if (any == nullptr) {
            any = found->second.object;
        }
    }
    if (named != nullptr || any != nullptr) {
        return named != nullptr ? named : any;
    }
    // Nothing in its place: along the last frame's reading order.
    const auto at = std::find(order_.begin(), order_.end(), gone.key);
    const auto still_focusable = [&](const std::string& key) {
        const auto found = entries_.find(key);
        return found != entries_.end() && focusable(node_data(found->second.object).facts);
    };
    if (at != order_.end()) {
        if (const auto next = std::find_if(std::next(at), order_.end(), still_focusable);
            next != order_.end()) {
            return entries_.at(*next).object;
        }
        const auto before =
            std::find_if(std::make_reverse_iterator(at), order_.rend(), still_focusable);
        if (before != order_.rend()) {
            return entries_.at(*before).object;
        }
    }
    return nullptr;
}

void AccessibleTree::announce(const std::string& text, const std::vector<NodeFacts>& nodes) {
    // An empty text leaves the last announcement in place.
    if (text.empty()) {
        return;
    }
    NodeData& data = node_data(notification_);
    if (!data.facts.name.empty()) {
        notify_state(notification_, ATK_STATE_SHOWING, false);  // the last one goes
    }
    // Where the status line is, for a reader that shows where it spoke.
    for (const NodeFacts& node : nodes) {
        // With several status bars, the last one drawn gives the rect.
        if (node.role == NodeRole::StatusBar) {
            data.facts.rect = node.rect;
        }
    }
    data.facts.name = text;
    atk_object_set_name(notification_, text.c_str());
    notify_state(notification_, ATK_STATE_SHOWING, true);
}

}  // namespace hashgen::accessibility
