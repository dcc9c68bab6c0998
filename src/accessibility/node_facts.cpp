/*
 * Turns one frame's widget record into accessibility nodes in the record's order, mapping each
 * widget kind to a role and dropping spaces. The first tab also creates a tab-list node, placed
 * just before it. That node's rectangle grows to enclose every tab, and it is each tab's parent.
 * Text boxes copy the record's text state and take their name from the row label before them.
 * Progress bars turn a 0-1 value into a percentage.
 */
#include "accessibility/node_facts.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace hashgen::accessibility {

namespace {

constexpr const char* kTabListKey = "mode-tabs";

// Space widgets get no node. The final nullopt covers a kind value outside the listed cases.
std::optional<NodeRole> role_of(const WidgetRecord& widget) {
    switch (widget.kind) {
        case WidgetKind::Heading:
            return NodeRole::Heading;
        case WidgetKind::Label:
            return widget.role == WidgetRole::StatusLine ? NodeRole::StatusBar : NodeRole::Label;
        case WidgetKind::Separator:
            return NodeRole::Separator;
        case WidgetKind::Space:
            return std::nullopt;
        case WidgetKind::Button:
            return NodeRole::PushButton;
        case WidgetKind::Selectable:
            return widget.role == WidgetRole::Tab ? NodeRole::PageTab : NodeRole::RadioButton;
        case WidgetKind::TextBox:
            return NodeRole::Entry;
        case WidgetKind::MultilineTextBox:
            return NodeRole::Text;
        case WidgetKind::ProgressBar:
            return NodeRole::ProgressBar;
        case WidgetKind::Spinner:
            return NodeRole::Animation;
    }
    return std::nullopt;
}

// Strips only spaces, not tabs or newlines, from both ends; "  Name " gives "Name", and a text of
// nothing but spaces gives an empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Returns the bounding box of the two rectangles: a at x 0 with width 10 and b at x 20 with width
// 5 give x 0 and width 25.
WidgetRect united(const WidgetRect& a, const WidgetRect& b) {
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

bool is_actionable(NodeRole role) {
    return role == NodeRole::PushButton || role == NodeRole::PageTab ||
           role == NodeRole::RadioButton;
}

bool has_text(NodeRole role) {
    return role == NodeRole::Text || role == NodeRole::Entry;
}

std::vector<NodeFacts> nodes_from_record(const WidgetRecordList& widgets) {
    std::vector<NodeFacts> nodes;
    nodes.reserve(widgets.size() + 1);
    std::optional<std::size_t> tab_list;
    // A text box is named by the last label that began a row before it.
    std::optional<std::size_t> row_label;
    for (const WidgetRecord& widget : widgets) {
        const std::optional<NodeRole> role = role_of(widget);
        if (!role) {
            continue;
        }
        NodeFacts node;
        node.key = widget.key;
        node.role = *role;
        node.enabled = widget.enabled;
        node.focused = widget.focused;
        node.selected = widget.selected;
        node.rect = widget.rect;
        node.announced =
            widget.role == WidgetRole::StatusLine || widget.role == WidgetRole::Outcome;
        if (*role == NodeRole::PageTab) {
            if (!tab_list) {
                NodeFacts list;
                list.key = kTabListKey;
                list.role = NodeRole::PageTabList;
                list.name = "Mode";
                list.rect = widget.rect;
                // The list is pushed before the first tab, so the parent comes before its
                // children. Its index stays valid because nodes only grows.
                tab_list = nodes.size();
                nodes.push_back(std::move(list));
            }
            // Each tab widens the list's rectangle. For the first tab this unites the rectangle
            // with itself.
            nodes[*tab_list].rect = united(nodes[*tab_list].rect, widget.rect);
            node.parent_key = kTabListKey;
        }
        if (has_text(*role)) {
            node.field = widget.field;
            node.lines = widget.lines;
            node.caret = widget.caret;
            node.selection_start = widget.selection_start;
            node.selection_end = widget.selection_end;
            node.text_version = widget.text_version;
            node.edits_from = widget.edits_from;
            node.edits_known = widget.edits_known;
            node.edits = widget.edits;
            // The label's name is trimmed, so " Input " names the box "Input". Without an earlier
            // row label, the box stays unnamed.
            if (row_label) {
                node.name = trimmed(nodes[*row_label].name);
                node.labelled_by = nodes[*row_label].key;
            }
        } else if (*role == NodeRole::ProgressBar) {
            node.name = widget.text;
            // A value of 0.42 gives 42. Values outside 0-1 are clamped first, so 1.5 gives 100.
            node.value = std::clamp(static_cast<double>(widget.value), 0.0, 1.0) * 100.0;
        } else {
            node.name = widget.text;
        }
        nodes.push_back(std::move(node));
        // Only a label that begins its row becomes the row label. It names every later text box
        // until another such label comes.
        if (*role == NodeRole::Label && !widget.same_line) {
            row_label = nodes.size() - 1;
        }
    }
    return nodes;
}

}  // namespace hashgen::accessibility
