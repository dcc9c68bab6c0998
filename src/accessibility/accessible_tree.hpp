#pragma once

// The tree a screen reader sees: the application, its frame and one object
// per widget, kept in step with the frames drawn. Each frame's record is
// compared with the one before; only what changed is announced.

#include <atk/atk.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "accessibility/announcements.hpp"
#include "accessibility/atk_objects.hpp"
#include "accessibility/node_facts.hpp"
#include "accessibility/request.hpp"
#include "accessibility/text_snapshot.hpp"

namespace hashgen::accessibility {

struct WindowFacts {
    int x = 0;  // the window's position on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool active = false;  // it has the input focus
};

class AccessibleTree {
  public:
    AccessibleTree(const char* application_name, const char* window_title);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    AtkObject* application() const { return application_; }
    // Every object leaves the tree (defunct, without children), as when the
    // window closes; the objects themselves stay until the tree goes.
    void retire_all();
    void update(const WidgetRecordList& widgets, const WindowFacts& window);
    bool has_requests() const { return !context_.requests.empty(); }
    std::vector<Request> take_requests();

  private:
    struct Entry {
        AtkObject* object = nullptr;  // owned reference
        TextSnapshot text;
        std::uint64_t text_version = 0;  // of the text last taken (0: not told)
    };

    void update_window(const WindowFacts& window);
    Entry& entry_for(const NodeFacts& facts, bool& created);
    void set_children(AtkObject* parent, std::vector<AtkObject*> children);
    struct TextPosition {
        int caret = -1;
        int selection_start = -1;
        int selection_end = -1;
    };

    void announce_changes(Entry& entry, const NodeFacts& before, const NodeFacts& after,
                          bool created);
    // Text inserted or removed, then caret and selection moves.
    void announce_text(Entry& entry, const TextPosition& before, bool created);
    // The text's change since the entry last took it: the box's own edits
    // when the record holds every one, else what comparing the texts finds.
    void announce_text_change(Entry& entry, const NodeFacts& after, bool created);
    void emit_text_change(AtkObject* object, const CharEdit& edit);
    void update_label_relation(AtkObject* object, const std::string& before,
                               const std::string& after);
    void retire(Entry& entry);
    void announce(const std::string& text, const std::vector<NodeFacts>& nodes);
    struct FocusGone {
        WidgetRect rect;
        std::string key;
    };
    // The widget nearest to one that had the focus and vanished: one drawn
    // in its place (focusable first, then named), else the next focusable
    // one in reading order, else the one before.
    AtkObject* focus_stand_in(const FocusGone& gone, const std::vector<std::string>& order);

    TreeContext context_;
    AtkObject* frame_ = nullptr;
    AtkObject* application_ = nullptr;
    // The frame's last child: a notification that holds the latest outcome
    // (Orca speaks a notification when it shows, wherever the focus is).
    AtkObject* notification_ = nullptr;
    Announcements announcements_;
    std::unordered_map<std::string, Entry> entries_;
    // This frame's objects whose key now has another role: retired once
    // their parents no longer list them.
    std::vector<Entry> replaced_;
    std::vector<std::string> order_;  // the last frame's keys, in reading order
    std::string stand_in_key_;        // the object standing in for a vanished focus
};

}  // namespace hashgen::accessibility
