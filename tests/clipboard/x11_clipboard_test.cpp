// The X clipboard class against other X clients (xclip and small clients of
// the test's own), each test on a private virtual display.

#include "clipboard/x11_clipboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "clipboard/clipboard_service.hpp"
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

constexpr std::size_t kLargeText = std::size_t{64} << 20;

// Printable text that differs from place to place, so a lost, repeated or
// misplaced piece shows.
std::string large_text(std::size_t size) {
    std::string text(size, ' ');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('!' + (state >> 16) % 94);
    }
    return text;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class X11ClipboardTest : public ::testing::Test {
  protected:
    CommandResult xclip_out(const std::string& target) const {
        return run_command({"xclip", "-selection", "clipboard", "-t", target, "-o"},
                           x_.environment());
    }
    // Another program offers the bytes as `target`.
    void offer(const std::string& bytes, const std::string& target) {
        const auto file = folder_.path() / "offered";
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_TRUE(offer_on_clipboard(x_, file, target));
    }

    XvfbSession x_;
    TempDir folder_;
};

TEST_F(X11ClipboardTest, ServesItsTextAsEachTextTargetAndListsTheTargets) {
    X11Clipboard clipboard(x_.display().c_str());
    struct Case {
        std::string text, target;
        std::optional<std::string> served;  // nullopt: refused
    };
    const Case cases[] = {
        {"abc", "UTF8_STRING", "abc"},         {"caf\u00e9", "UTF8_STRING", "caf\u00e9"},
        {"caf\u00e9", "STRING", "caf\xe9"},  // Latin-1
        {"caf\u00e9", "TEXT", "caf\xe9"},      {"\u2713 ok", "UTF8_STRING", "\u2713 ok"},
        {"\u2713 ok", "STRING", std::nullopt},  // not Latin-1: refused, not mangled
        {"\u2713 ok", "TEXT", "\u2713 ok"},    {"abc", "MULTIPLE", std::nullopt},
        {"abc", "image/png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " of " + c.text);
        ASSERT_TRUE(clipboard.put_text(c.text));
        const CommandResult result = xclip_out(c.target);
        if (c.served) {
            EXPECT_EQ(result.status.code, 0);
            EXPECT_EQ(result.output, *c.served);
        } else {
            EXPECT_NE(result.status.code, 0) << result.output;
        }
    }
    const CommandResult targets = xclip_out("TARGETS");
    EXPECT_EQ(targets.output, "TARGETS\nTIMESTAMP\nUTF8_STRING\nSTRING\nTEXT\n");
}

TEST_F(X11ClipboardTest, Serves64MiBInPiecesWhileItsOwnerThreadWaits) {
    X11Clipboard clipboard(x_.display().c_str());
    const std::string text = large_text(kLargeText);
    ASSERT_TRUE(clipboard.put_text(text));
    // This thread is busy in run_command meanwhile: the clipboard's own thread serves.
    const auto start = Clock::now();
    const CommandResult result = xclip_out("UTF8_STRING");
    std::printf("[ measured ] 64 MiB served to xclip -o in %.2f s\n", seconds_since(start));
    EXPECT_EQ(result.status.code, 0);
    EXPECT_EQ(result.output.size(), text.size());
    EXPECT_TRUE(result.output == text);
}

TEST_F(X11ClipboardTest, Reads64MiBOfferedInPiecesByXclip) {
    // With the program's own time-outs: a busy machine takes longer than the
    // two seconds a stall may last, which the steady pieces keep extending.
    X11Clipboard clipboard(x_.display().c_str());
    const std::string text = large_text(kLargeText);
    offer(text, "UTF8_STRING");
    const auto start = Clock::now();
    const std::optional<std::string> read = clipboard.get_text();
    std::printf("[ measured ] 64 MiB read from xclip -i in %.2f s\n", seconds_since(start));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), text.size());
    EXPECT_TRUE(*read == text);
}

TEST_F(X11ClipboardTest, ReadsWhatOtherProgramsOfferAsText) {
    X11Clipboard clipboard(x_.display().c_str());
    EXPECT_EQ(clipboard.get_text(), std::nullopt) << "no owner";

    struct Case {
        std::string bytes, target;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"pasted \u2713 text", "UTF8_STRING", "pasted \u2713 text"},
        {"caf\xe9", "STRING", "caf\u00e9"},  // Latin-1 becomes UTF-8
        {"\x89PNG\r\n", "image/png", std::nullopt},
        {"", "UTF8_STRING", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        offer(c.bytes, c.target);
        EXPECT_EQ(clipboard.get_text(), c.read);
    }

    // Our own text again, after another program held the clipboard.
    ASSERT_TRUE(clipboard.put_text("ours"));
    EXPECT_EQ(clipboard.get_text(), "ours");
    offer("theirs", "UTF8_STRING");
    EXPECT_EQ(clipboard.get_text(), "theirs");
}

TEST_F(X11ClipboardTest, OwnerThatNeverAnswersFailsTheReadWithinTheTimeout) {
    X11Clipboard clipboard(x_.display().c_str());
    {
        SilentSelectionOwner hung(x_.display(), "CLIPBOARD");
        const auto start = Clock::now();
        EXPECT_EQ(clipboard.get_text(), std::nullopt);
        const double waited = seconds_since(start);
        EXPECT_GE(waited, 1.5);
        EXPECT_LT(waited, 2.5);
    }
    // Not wedged: the next copy and paste work.
    ASSERT_TRUE(clipboard.put_text("after"));
    EXPECT_EQ(clipboard.get_text(), "after");
    EXPECT_EQ(xclip_out("UTF8_STRING").output, "after");
}

// A piece every second keeps the read going for longer than the two seconds a
// stall may last (a second to spare for a busy machine); two seconds without a
// piece end it.
TEST_F(X11ClipboardTest, SlowPiecesArriveWhileTheyKeepComingAndAStallFails) {
    const std::string text = large_text(30'000);
    struct Case {
        const char* name;
        std::optional<std::size_t> stall_after;
        std::optional<std::string> read;
        double min_seconds, max_seconds;
    };
    const Case cases[] = {
        // 3 pieces and the empty end, each 1 s after the one before: 4 s.
        {"slow but steady", std::nullopt, text, 3.9, 6.0},
        // A piece after 1 s, then the stall.
        {"stalls after 1 piece", 1, std::nullopt, 2.9, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11Clipboard clipboard(x_.display().c_str());
        SlowIncrOwner owner(x_.display(), {text, 10'000, 1000ms, c.stall_after});
        const auto start = Clock::now();
        EXPECT_EQ(clipboard.get_text(), c.read);
        const double waited = seconds_since(start);
        std::printf("[ measured ] %s: %.2f s\n", c.name, waited);
        EXPECT_GE(waited, c.min_seconds);
        EXPECT_LT(waited, c.max_seconds);
        EXPECT_EQ(owner.pieces_written(), c.stall_after.value_or(3));
    }
}

TEST_F(X11ClipboardTest, ClipboardManagerThatNeverAnswersHoldsUpTheEndAtMostASecond) {
    SilentSelectionOwner hung_manager(x_.display(), "CLIPBOARD_MANAGER");
    auto clipboard = std::make_unique<X11Clipboard>(x_.display().c_str());
    ASSERT_TRUE(clipboard->put_text("copied"));
    const auto start = Clock::now();
    clipboard.reset();
    const double waited = seconds_since(start);
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 1.5);
}

TEST_F(X11ClipboardTest, ClipboardManagerKeepsTheTextAfterTheEnd) {
    FakeClipboardManager manager(x_.display());
    {
        X11Clipboard clipboard(x_.display().c_str());
        ASSERT_TRUE(clipboard.put_text("kept \u2713"));
    }
    EXPECT_EQ(manager.saved_text(), "kept \u2713");
    EXPECT_EQ(xclip_out("UTF8_STRING").output, "kept \u2713");
}

TEST_F(X11ClipboardTest, WithoutAConnectionEveryPutAndGetFails) {
    X11Clipboard clipboard(":99999");
    EXPECT_FALSE(clipboard.put_text("text"));
    EXPECT_EQ(clipboard.get_text(), std::nullopt);
}

}  // namespace
}  // namespace hashgen::test_support
