// The PRIMARY selection (what is selected, pasted by a middle click) beside
// CLIPBOARD, against xclip and small clients of the test's own, each test
// on a private virtual display.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "clipboard/x11_clipboard.hpp"
#include "support/child_process.hpp"
#include "support/clipboard_tools.hpp"
#include "support/selection_stubs.hpp"
#include "support/temp_dir.hpp"
#include "support/wait_until.hpp"
#include "support/xvfb_session.hpp"

namespace hashgen::test_support {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Larger than one property change (4 MiB): goes in pieces (INCR) both ways.
constexpr std::size_t kLargeText = std::size_t{16} << 20;

// Printable text that differs from place to place, so a lost, repeated or
// misplaced piece shows; `seed` tells two such texts apart.
std::string large_text(std::size_t size, std::uint32_t seed) {
    std::string text(size, ' ');
    std::uint32_t state = seed;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('!' + (state >> 16) % 94);
    }
    return text;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class PrimarySelectionTest : public ::testing::Test {
  protected:
    CommandResult xclip_out(const std::string& selection, const std::string& target) const {
        return run_command({"xclip", "-selection", selection, "-t", target, "-o"},
                           x_.environment());
    }
    // Another program takes `selection` ("PRIMARY" or "CLIPBOARD") with the bytes as UTF8_STRING.
    void offer(const std::string& selection, const std::string& bytes) {
        const auto file = folder_.path() / "offered";
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_TRUE(offer_on_selection(x_, selection, file, "UTF8_STRING"));
    }
    unsigned long owner(const std::string& selection) const {
        return selection_owner(x_.display(), selection);
    }

    XvfbSession x_;
    TempDir folder_;
};

// The same serving code as CLIPBOARD: each text target, Latin-1 only where
// it fits, and the targets listed.
TEST_F(PrimarySelectionTest, ServesWhatIsSelectedAsEachTextTarget) {
    X11Clipboard clipboard(x_.display().c_str());
    struct Case {
        std::string text, target;
        std::optional<std::string> served;  // nullopt: refused
    };
    const Case cases[] = {
        {"selected", "UTF8_STRING", "selected"},   {"caf\u00e9", "STRING", "caf\xe9"},
        {"\u2713 ok", "STRING", std::nullopt},     {"\u2713 ok", "TEXT", "\u2713 ok"},
        {"a\tb\r\nc", "UTF8_STRING", "a\tb\r\nc"}, {"selected", "MULTIPLE", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " of " + c.text);
        ASSERT_TRUE(clipboard.put_primary(c.text));
        const CommandResult result = xclip_out("primary", c.target);
        if (c.served) {
            EXPECT_EQ(result.status.code, 0);
            EXPECT_EQ(result.output, *c.served);
        } else {
            EXPECT_NE(result.status.code, 0) << result.output;
        }
    }
    EXPECT_EQ(xclip_out("primary", "TARGETS").output,
              "TARGETS\nTIMESTAMP\nUTF8_STRING\nSTRING\nTEXT\n");
    EXPECT_NE(xclip_out("clipboard", "UTF8_STRING").status.code, 0)
        << "selecting took the clipboard too";
}

TEST_F(PrimarySelectionTest, ReadsWhatAnotherProgramSelected) {
    X11Clipboard clipboard(x_.display().c_str());
    EXPECT_EQ(clipboard.get_primary(), std::nullopt) << "no owner";
    offer("PRIMARY", "their \u2713 selection");
    EXPECT_EQ(clipboard.get_primary(), "their \u2713 selection");
    EXPECT_EQ(clipboard.get_text(), std::nullopt) << "read PRIMARY for the clipboard";

    // Our own selection is read without asking the server.
    ASSERT_TRUE(clipboard.put_primary("ours"));
    EXPECT_EQ(clipboard.get_primary(), "ours");
}

TEST_F(PrimarySelectionTest, LargeSelectionGoesInPiecesBothWays) {
    X11Clipboard clipboard(x_.display().c_str());
    const std::string ours = large_text(kLargeText, 1);
    ASSERT_TRUE(clipboard.put_primary(ours));
    auto start = Clock::now();
    const CommandResult served = xclip_out("primary", "UTF8_STRING");
    std::printf("[ measured ] 16 MiB PRIMARY served to xclip -o in %.2f s\n", seconds_since(start));
    EXPECT_EQ(served.status.code, 0);
    EXPECT_EQ(served.output.size(), ours.size());
    EXPECT_TRUE(served.output == ours);

    const std::string theirs = large_text(kLargeText, 2);
    offer("PRIMARY", theirs);
    start = Clock::now();
    const std::optional<std::string> read = clipboard.get_primary();
    std::printf("[ measured ] 16 MiB PRIMARY read from xclip -i in %.2f s\n", seconds_since(start));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), theirs.size());
    EXPECT_TRUE(*read == theirs);
}

// Two programs read both large texts at the same time, each in pieces.
TEST_F(PrimarySelectionTest, ServesBothSelectionsInPiecesAtOnce) {
    X11Clipboard clipboard(x_.display().c_str());
    const std::string copied = large_text(kLargeText, 3);
    const std::string selected = large_text(kLargeText, 4);
    ASSERT_TRUE(clipboard.put_text(copied));
    ASSERT_TRUE(clipboard.put_primary(selected));
    const auto copied_file = folder_.path() / "copied";
    const auto selected_file = folder_.path() / "selected";
    ChildProcess read_copied({"xclip", "-selection", "clipboard", "-o"}, x_.environment(),
                             copied_file);
    ChildProcess read_selected({"xclip", "-selection", "primary", "-o"}, x_.environment(),
                               selected_file);
    for (ChildProcess* reader : {&read_copied, &read_selected}) {
        const std::optional<ExitStatus> status = reader->wait_for_exit(30s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 0);
    }
    const auto contents = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(contents(copied_file) == copied);
    EXPECT_TRUE(contents(selected_file) == selected);
}

// Each selection is owned, lost and taken back on its own: another program
// taking one (selecting its own text, or copying) leaves the other with us.
TEST_F(PrimarySelectionTest, EachSelectionIsHeldAndLostOnItsOwn) {
    X11Clipboard clipboard(x_.display().c_str());
    ASSERT_TRUE(clipboard.put_text("copied"));
    ASSERT_TRUE(clipboard.put_primary("selected"));
    EXPECT_EQ(selection_text(x_, "CLIPBOARD"), "copied");
    EXPECT_EQ(selection_text(x_, "PRIMARY"), "selected");
    EXPECT_EQ(clipboard.get_text(), "copied");
    EXPECT_EQ(clipboard.get_primary(), "selected");
    const unsigned long ours = owner("CLIPBOARD");

    offer("PRIMARY", "their selection");
    EXPECT_NE(owner("PRIMARY"), ours);
    EXPECT_EQ(owner("CLIPBOARD"), ours);
    EXPECT_EQ(clipboard.get_primary(), "their selection");
    EXPECT_EQ(clipboard.get_text(), "copied");
    EXPECT_EQ(selection_text(x_, "CLIPBOARD"), "copied");

    // Selecting again takes PRIMARY back; copying leaves it.
    ASSERT_TRUE(clipboard.put_primary("selected again"));
    ASSERT_TRUE(clipboard.put_text("copied again"));
    EXPECT_EQ(selection_text(x_, "PRIMARY"), "selected again");
    EXPECT_EQ(selection_text(x_, "CLIPBOARD"), "copied again");

    offer("CLIPBOARD", "their copy");
    EXPECT_EQ(owner("PRIMARY"), ours);
    EXPECT_EQ(clipboard.get_text(), "their copy");
    EXPECT_EQ(clipboard.get_primary(), "selected again");
    EXPECT_EQ(selection_text(x_, "PRIMARY"), "selected again");
}

// An empty selection is none: PRIMARY is given up, but only if it is ours.
TEST_F(PrimarySelectionTest, SelectingNothingGivesUpOnlyOurOwnPrimary) {
    X11Clipboard clipboard(x_.display().c_str());
    ASSERT_TRUE(clipboard.put_text("copied"));
    ASSERT_TRUE(clipboard.put_primary("selected"));
    ASSERT_TRUE(clipboard.put_primary(""));
    EXPECT_EQ(owner("PRIMARY"), 0u);
    EXPECT_EQ(clipboard.get_primary(), std::nullopt);
    EXPECT_EQ(selection_text(x_, "CLIPBOARD"), "copied");

    offer("PRIMARY", "theirs");
    const unsigned long theirs = owner("PRIMARY");
    ASSERT_TRUE(clipboard.put_primary(""));
    EXPECT_EQ(owner("PRIMARY"), theirs);
    EXPECT_EQ(clipboard.get_primary(), "theirs");
}

// The same bounded read as a paste: an owner that never answers fails it
// within the time-out, and nothing is wedged afterwards.
TEST_F(PrimarySelectionTest, OwnerThatNeverAnswersFailsTheReadWithinTheTimeout) {
    X11Clipboard clipboard(x_.display().c_str());
    ASSERT_TRUE(clipboard.put_text("copied"));
    {
        SilentSelectionOwner hung(x_.display(), "PRIMARY");
        const auto start = Clock::now();
        EXPECT_EQ(clipboard.get_primary(), std::nullopt);
        const double waited = seconds_since(start);
        EXPECT_GE(waited, 1.5);
        EXPECT_LT(waited, 2.5);
    }
    EXPECT_EQ(clipboard.get_text(), "copied");
    ASSERT_TRUE(clipboard.put_primary("after"));
    EXPECT_EQ(selection_text(x_, "PRIMARY"), "after");
}

// A clipboard manager keeps what was copied, not what was selected (desktop
// convention); with only a selection there is nothing to hand over, and the
// end does not wait for the manager.
TEST_F(PrimarySelectionTest, OnlyTheCopiedTextOutlivesTheProgram) {
    {
        FakeClipboardManager manager(x_.display());
        {
            X11Clipboard clipboard(x_.display().c_str());
            ASSERT_TRUE(clipboard.put_text("copied"));
            ASSERT_TRUE(clipboard.put_primary("selected"));
        }
        EXPECT_EQ(manager.saved_text(), "copied");
        EXPECT_EQ(owner("PRIMARY"), 0u);
    }
    SilentSelectionOwner hung_manager(x_.display(), "CLIPBOARD_MANAGER");
    auto clipboard = std::make_unique<X11Clipboard>(x_.display().c_str());
    ASSERT_TRUE(clipboard->put_primary("selected"));
    const auto start = Clock::now();
    clipboard.reset();
    EXPECT_LT(seconds_since(start), 0.5);
}

TEST_F(PrimarySelectionTest, WithoutAConnectionSelectingAndMiddleClickFail) {
    X11Clipboard clipboard(":99999");
    EXPECT_FALSE(clipboard.put_primary("text"));
    EXPECT_EQ(clipboard.get_primary(), std::nullopt);
}

}  // namespace
}  // namespace hashgen::test_support
