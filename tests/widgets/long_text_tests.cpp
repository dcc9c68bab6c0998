#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/never_ending_runs.hpp"
#include "support/temp_dir.hpp"

namespace hashgen {
namespace {

using test_support::kRunsThatNeverEndALine;
using test_support::repeated;
using test_support::run_child;
using test_support::run_command;
using test_support::TempDir;

struct LongText {
    const char* name;
    bool line_feeds;
};

// 50 MB pasted into the input box, drawn unfocused and focused, then hashed,
// in a process whose address space is capped at 2 GiB: no crash, and the
// digest of exactly the bytes pasted.
TEST(LongText, FiftyMegabytesPastedGiveTheExactDigestUnderAnAddressSpaceCap) {
    for (const LongText test : {LongText{"one line", false}, LongText{"many lines", true}}) {
        std::string text;
        text.reserve(50u << 20);
        for (std::size_t i = 0; text.size() < (50u << 20); ++i) {
            text +=
                "word" + std::to_string(i % 9973) + ((test.line_feeds && i % 10 == 9) ? "\n" : " ");
        }
        const TempDir folder;
        const auto path = folder.write("text.txt", text);
        const auto reference = run_command({"sha256sum", path.string()}, {});
        ASSERT_TRUE(reference.status.exited && reference.status.code == 0) << test.name;
        const std::string expected = "digest " + reference.output.substr(0, 64);

        // By the Paste button, and by Ctrl+V into a box being edited (into
        // the one-line "Expected:" box too).
        for (const char* shortcut : {"", "shortcut"}) {
            std::vector<std::string> argv = {HASHGEN_TEXT_BOX_PROBE, path.string()};
            if (*shortcut != '\0') {
                argv.emplace_back(shortcut);
            }
            const auto probe = run_child(argv, {test_support::without_leak_check()});
            EXPECT_EQ(probe.exit_code, 0) << test.name << " " << shortcut;
            EXPECT_EQ(probe.lines, std::vector<std::string>{expected})
                << test.name << " " << shortcut;
        }
    }
}

// "x" and 30 MB of characters that never end a wrapped line, pasted with
// the Paste button into the input box under the same cap: the whole run is
// one visual line, of which the box draws only what it shows.
TEST(LongText, ThirtyMegabyteRunsThatNeverEndALineGiveTheExactDigestUnderACap) {
    for (const auto& [name, piece] : kRunsThatNeverEndALine) {
        const std::string text = "x" + repeated(piece, 30u << 20);
        const TempDir folder;
        const auto path = folder.write("text.txt", text);
        const auto reference = run_command({"sha256sum", path.string()}, {});
        ASSERT_TRUE(reference.status.exited && reference.status.code == 0) << name;
        const auto probe = run_child({HASHGEN_TEXT_BOX_PROBE, path.string()},
                                     {test_support::without_leak_check()});
        EXPECT_EQ(probe.exit_code, 0) << name;
        EXPECT_EQ(probe.lines, std::vector<std::string>{"digest " + reference.output.substr(0, 64)})
            << name;
    }
}

}  // namespace
}  // namespace hashgen
