/*
 * Turns each frame's node records into one announcement string. It finds the first progress bar
 * and remembers the highest quarter of 0–100 it has reached. It then walks the announced nodes
 * once per key, keeps the last text seen for each, and joins the texts that changed with sentence
 * breaks. Keys missing from a frame are forgotten.
 */
#include "accessibility/announcements.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace hashgen::accessibility {

namespace {

bool ends_a_sentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

void append(std::string& said, const std::string& text) {
    if (!said.empty()) {
        // "Done" then "Match." gives "Done. Match."; "Match." then "Done" gives "Match. Done".
        said += ends_a_sentence(said) ? " " : ". ";
    }
    said += text;
}

}  // namespace

std::string Announcements::next(const std::vector<NodeFacts>& nodes) {
    const auto bar = std::find_if(nodes.begin(), nodes.end(), [](const NodeFacts& node) {
        return node.role == NodeRole::ProgressBar;
    });
    bool progress_step = false;
    if (bar == nodes.end()) {
        progress_quarter_.reset();
    } else {
        // 60 gives 2.4, so quarter 2; 100 gives quarter 4.
        const int quarter = static_cast<int>(std::floor(std::clamp(bar->value, 0.0, 100.0) / 25.0));
        // The first frame with a bar is a step, and so is a higher quarter; a falling value is
        // never one.
        progress_step = !progress_quarter_ || quarter > *progress_quarter_;
        if (progress_step) {
            progress_quarter_ = quarter;
        }
    }

    std::string said;
    std::unordered_set<std::string> seen;
    for (const NodeFacts& node : nodes) {
        // A key that repeats is skipped, so the first node in reading order wins.
        if (!node.announced || !seen.insert(node.key).second) {
            continue;
        }
        const auto last = last_.find(node.key);
        const bool changed = last == last_.end() || last->second != node.name;
        const bool progress_status = node.role == NodeRole::StatusBar && bar != nodes.end();
        if (progress_status ? !progress_step : !changed) {
            continue;
        }
        last_[node.key] = node.name;
        // The text is recorded even when it is not said.
        if (primed_ && !node.name.empty()) {
            append(said, node.name);
        }
    }
    // An outcome that went and comes back is news again.
    std::erase_if(last_, [&](const auto& entry) { return seen.count(entry.first) == 0; });
    primed_ = true;
    return said;
}

}  // namespace hashgen::accessibility
