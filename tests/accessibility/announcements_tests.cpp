// What is announced from frame to frame: the status line and outcomes once
// per change, progress at its start and each quarter.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accessibility/announcements.hpp"

namespace hashgen::accessibility {
namespace {

// One drawn frame and the announcement expected after it; an empty said means the frame must
// announce nothing, and an unset verdict or progress leaves that node out.
struct Frame {
    std::string status = "Ready";
    std::optional<std::string> verdict;  // the compare result, when drawn
    std::optional<double> progress;      // percent, when a progress bar is drawn
    std::string said;                    // expected announcement
};

// Nodes are pushed in reading order: the button, the verdict when drawn, the status line, then the
// progress bar when drawn. The verdict comes before the status, so a joint announcement reads
// verdict first. Only the verdict and status are marked announced; the bar carries just its
// percent.
std::vector<NodeFacts> nodes_of(const Frame& frame) {
    std::vector<NodeFacts> nodes;
    NodeFacts button;
    button.key = "SHA-256";
    button.role = NodeRole::PushButton;
    button.name = "SHA-256";
    nodes.push_back(button);
    if (frame.verdict) {
        NodeFacts verdict;
        verdict.key = "compare-result";
        verdict.name = *frame.verdict;
        verdict.announced = true;
        nodes.push_back(verdict);
    }
    NodeFacts status;
    status.key = "status";
    status.role = NodeRole::StatusBar;
    status.name = frame.status;
    status.announced = true;
    nodes.push_back(status);
    if (frame.progress) {
        NodeFacts bar;
        bar.key = "progress";
        bar.role = NodeRole::ProgressBar;
        bar.value = *frame.progress;
        nodes.push_back(bar);
    }
    return nodes;
}

// A single Announcements lives across all frames, so each next() call is judged against the frames
// before it; a failure names the frame's index.
void expect_announcements(const std::vector<Frame>& frames) {
    Announcements announcements;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        EXPECT_EQ(announcements.next(nodes_of(frames[index])), frames[index].said)
            << "frame " << index;
    }
}

// The first frame only sets what later frames are compared with, so Ready is not said; a status
// equal to the last one is silent.
TEST(Announcements, EachStatusChangeOnceAndNotTheFirstFrame) {
    expect_announcements({
        {"Ready", {}, {}, ""},
        {"Ready", {}, {}, ""},
        {"SHA-256 hash generated", {}, {}, "SHA-256 hash generated"},
        {"SHA-256 hash generated", {}, {}, ""},
        {"Copied output to clipboard", {}, {}, "Copied output to clipboard"},
    });
}

// When verdict and status change in one frame, both are said, joined by a space in node order.
// After a frame without the verdict, the same verdict coming back is said again.
TEST(Announcements, AVerdictWithItsStatusInReadingOrder) {
    expect_announcements({
        {"SHA-256 hash generated", {}, {}, ""},
        {"Hash comparison: MATCH",
         "✓ MATCH - Hashes are identical!",
         {},
         "✓ MATCH - Hashes are identical! Hash comparison: MATCH"},
        {"Hash comparison: MATCH", "✓ MATCH - Hashes are identical!", {}, ""},
        {"Hash comparison: NO MATCH",
         "✗ NO MATCH - Hashes differ!",
         {},
         "✗ NO MATCH - Hashes differ! Hash comparison: NO MATCH"},
        // The verdict goes (a new mode) and the same one comes back.
        {"Switched to File Hash mode", {}, {}, "Switched to File Hash mode"},
        {"Switched to File Hash mode",
         "✗ NO MATCH - Hashes differ!",
         {},
         "✗ NO MATCH - Hashes differ!"},
    });
}

// Traced: 0.0 is said as progress appears; 4.9 and 24.9 stay in the first quarter and are silent
// though the status text changes; 25.1 enters the second; 30.0 stays in it; 80.0 skips to the
// fourth and is said once; 99.9 is silent; with the bar gone, the completion status is said.
TEST(Announcements, ProgressAtItsStartEachQuarterAndItsEnd) {
    expect_announcements({
        {"Selected file: big.bin", {}, {}, ""},
        {"Generating SHA-256 hash... 0%", {}, 0.0, "Generating SHA-256 hash... 0%"},
        {"Generating hash... 4.9% (1.0s)", {}, 4.9, ""},
        {"Generating hash... 24.9% (5.0s)", {}, 24.9, ""},
        {"Generating hash... 25.1% (5.1s)", {}, 25.1, "Generating hash... 25.1% (5.1s)"},
        {"Generating hash... 30.0% (6.0s)", {}, 30.0, ""},
        {"Generating hash... 80.0% (16.0s)", {}, 80.0, "Generating hash... 80.0% (16.0s)"},
        {"Generating hash... 99.9% (20.0s)", {}, 99.9, ""},
        {"Hash generation completed in 20.1s", {}, {}, "Hash generation completed in 20.1s"},
        // A second run starts its quarters again.
        {"Generating SHA-256 hash... 0%", {}, 0.0, "Generating SHA-256 hash... 0%"},
    });
}

}  // namespace
}  // namespace hashgen::accessibility
