#pragma once

// What the accessibility tree shows of one widget, taken from a frame's
// widget record. Plain data: the tree compares the facts of two frames to
// find what changed.

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widget_record.hpp"

namespace hashgen::accessibility {

enum class NodeRole {
    Heading,
    Label,
    Separator,
    PageTabList,  // the row of mode tabs, holding them
    PageTab,
    PushButton,
    RadioButton,
    Text,   // multi-line box
    Entry,  // one-line box
    ProgressBar,
    StatusBar,
    Animation,     // the spinner
    Notification,  // not a widget: what the screen reader is told of outcomes
};

struct NodeFacts {
    std::string key;         // stable from frame to frame
    std::string parent_key;  // empty: the frame
    NodeRole role = NodeRole::Label;
    std::string name;
    bool enabled = true;
    bool focused = false;
    bool selected = false;          // tabs: shown; choices: chosen
    WidgetRect rect;                // window coordinates, pixels
    double value = 0.0;             // progress bars, 0-100
    std::string* field = nullptr;   // text boxes: the record's field (see WidgetRecord::field)
    std::vector<WidgetLine> lines;  // text boxes: the lines in sight, with their characters
    int caret = -1;                 // text boxes being edited, in characters
    int selection_start = -1;
    int selection_end = -1;
    // Text boxes: the text's version and the edits that made it (see
    // WidgetRecord's fields of the same names).
    std::uint64_t text_version = 0;
    std::uint64_t edits_from = 0;
    bool edits_known = false;
    std::vector<CharEdit> edits;
    std::string labelled_by;  // text boxes: the key of their label
    bool announced = false;   // the status line and outcomes: changes are spoken
};

bool is_actionable(NodeRole role);
bool has_text(NodeRole role);

// The nodes of one frame in reading order, parents before their children.
std::vector<NodeFacts> nodes_from_record(const WidgetRecordList& widgets);

}  // namespace hashgen::accessibility
