// The X clipboard class against other X clients (xclip and small clients of
// the test's own), each test on a private virtual display.

#include "clipboard/x11_clipboard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "clipboard/clipboard_service.hpp"
#include "support/child_process.hpp"
#include "support/clipboard_tools.hpp"
#include "support/selection_stubs.hpp"
#include "support/stalled_beside_read.hpp"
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

std::uint64_t checksum(std::string_view text) {
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return hash;
}

std::string outcome(const std::optional<std::string>& text) {
    if (!text) {
        return "none";
    }
    return "text " + std::to_string(text->size()) + " " + std::to_string(checksum(*text));
}

// Reads the clipboard in a child process whose address space is capped at
// what it has in use plus `headroom`, so that a large read meets allocation
// failure there. One read per read() call; the child goes on until the end.
class CappedReader {
  public:
    CappedReader(const std::string& display, std::size_t headroom) {
        int to_child[2];
        int from_child[2];
        if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(to_child[1]);
            close(from_child[0]);
            serve(display, headroom, to_child[0], from_child[1]);
        }
        close(to_child[0]);
        close(from_child[1]);
        commands_ = to_child[1];
        answers_ = from_child[0];
    }
    ~CappedReader() {
        close(commands_);  // the child ends at the end of its commands
        close(answers_);
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }
    CappedReader(const CappedReader&) = delete;
    CappedReader& operator=(const CappedReader&) = delete;

    // "ready" once the cap is set.
    std::string ready() { return line(); }
    // The outcome of one read in the child; "" when the child has died.
    std::string read() {
        const char command = 'r';
        if (write(commands_, &command, 1) != 1) {
            return "";
        }
        return line();
    }
    // How the child ended, once told to.
    std::optional<ExitStatus> finish() {
        close(commands_);
        commands_ = -1;
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) {
            return std::nullopt;
        }
        pid_ = -1;
        return WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)}
                                 : ExitStatus{false, WTERMSIG(status)};
    }

  private:
    std::string line() {
        std::string text;
        char c = 0;
        while (::read(answers_, &c, 1) == 1 && c != '\n') {
            text += c;
        }
        return text;
    }

    [[noreturn]] static void serve(const std::string& display, std::size_t headroom, int in,
                                   int out) {
        const auto say = [out](const std::string& text) {
            const std::string line = text + "\n";
            return write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        };
        {
            X11Clipboard clipboard(display.c_str());
            // The clipboard thread's allocator is set up before the cap.
            clipboard.put_text("warm-up");
            clipboard.get_text();
            std::ifstream statm("/proc/self/statm");
            std::size_t pages = 0;
            statm >> pages;
            const rlim_t cap = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
            const rlimit limit{cap, cap};
            if (setrlimit(RLIMIT_AS, &limit) != 0 || !say("ready")) {
                _exit(2);
            }
            char command = 0;
            while (::read(in, &command, 1) == 1 && say(outcome(clipboard.get_text()))) {
            }
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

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

// One requestor window with two transfers at once: the one it never takes
// is given up after two seconds, and the other, still under way then, goes
// on to its end.
TEST_F(X11ClipboardTest, AStalledTransferLeavesAnotherToTheSameWindowRunning) {
    X11Clipboard clipboard(x_.display().c_str());
    // Four pieces of the largest size the server takes, the last short.
    const std::string text = large_text((std::size_t{12} << 20) + 1000);
    ASSERT_TRUE(clipboard.put_text(text));
    const auto read = read_beside_a_stalled_read(x_.display(), 800ms, 3000ms);
    ASSERT_TRUE(read) << "the transfer beside the stalled one stopped";
    EXPECT_TRUE(*read == text);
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

// Toolkits write the next INCR piece the moment the last one is taken, so
// its notice often comes in while the clipboard thread is about to sleep.
TEST_F(X11ClipboardTest, ReadsAnEagerOwnersLargeTextEveryTime) {
    X11Clipboard clipboard(x_.display().c_str());
    const std::string text = large_text(std::size_t{40} << 20);
    IncrOwner owner(x_.display(), {text, std::size_t{64} << 10, 0ms, {}, {}, {}});
    double slowest = 0;
    for (int paste = 1; paste <= 20; ++paste) {
        SCOPED_TRACE("paste " + std::to_string(paste));
        const auto start = Clock::now();
        const std::optional<std::string> read = clipboard.get_text();
        const double waited = seconds_since(start);
        slowest = std::max(slowest, waited);
        ASSERT_TRUE(read) << "failed after " << waited << " s";
        ASSERT_EQ(read->size(), text.size());
        ASSERT_TRUE(*read == text);
    }
    std::printf("[ measured ] 20 reads of 40 MiB from an eager owner, slowest %.2f s\n", slowest);
    EXPECT_EQ(owner.transfers_ended(), 20u);
}

// A piece whose notice is read into Xlib's queue just before the clipboard
// thread sleeps must still be taken at once: missed, it waits out the stall
// limit (here 10 s, so that a busy machine cannot pass for one).
TEST_F(X11ClipboardTest, TakesEachPieceAsSoonAsItComes) {
    X11Clipboard clipboard(x_.display().c_str(), {10s, 60s, 1s});
    const std::string text = large_text(std::size_t{8} << 20);
    IncrOwner owner(x_.display(), {text, std::size_t{4} << 10, 0ms, {}, {}, {}});
    double slowest = 0;
    for (int paste = 1; paste <= 10; ++paste) {
        SCOPED_TRACE("paste " + std::to_string(paste));
        const auto start = Clock::now();
        const std::optional<std::string> read = clipboard.get_text();
        const double waited = seconds_since(start);
        slowest = std::max(slowest, waited);
        ASSERT_TRUE(read && *read == text);
        EXPECT_LT(waited, 5.0);
    }
    std::printf("[ measured ] 10 reads of 8 MiB in 2048 pieces, slowest %.2f s\n", slowest);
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
        IncrOwner owner(x_.display(), {text, 10'000, 1000ms, c.stall_after, {}, {}});
        const auto start = Clock::now();
        EXPECT_EQ(clipboard.get_text(), c.read);
        const double waited = seconds_since(start);
        std::printf("[ measured ] %s: %.2f s\n", c.name, waited);
        EXPECT_GE(waited, c.min_seconds);
        EXPECT_LT(waited, c.max_seconds);
        EXPECT_EQ(owner.pieces_written(), c.stall_after.value_or(3));
    }
}

// An owner may answer a read after it was given up: the answer goes to that
// read's property and never into the next read, which another owner answers
// a little later. The late answer comes while the next read waits for the
// owner's notice, or between its pieces.
TEST_F(X11ClipboardTest, ALateAnswerToAGivenUpReadNeverLandsInTheNext) {
    const std::string late = large_text(30'000);
    const std::string current = large_text(30'001).substr(1);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> late_owner, current_owner;
    };
    const std::string& display = x_.display();
    const Case cases[] = {
        {"a whole answer 2.5 s late, stamped CurrentTime",
         [&] {
             return std::make_shared<DelayedOwner>(display, DelayedOwner::Plan{late, 2500ms, true});
         },
         [&] {
             return std::make_shared<DelayedOwner>(display,
                                                   DelayedOwner::Plan{current, 1000ms, false});
         }},
        {"a piece 2.5 s late",
         [&] {
             return std::make_shared<IncrOwner>(
                 display, IncrOwner::Plan{late, 10'000, 0ms, {}, std::pair{1, 2500ms}, {}});
         },
         [&] {
             return std::make_shared<IncrOwner>(
                 display, IncrOwner::Plan{current, 10'000, 300ms, {}, {}, {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11Clipboard clipboard(x_.display().c_str());
        const std::shared_ptr<void> given_up = c.late_owner();
        EXPECT_EQ(clipboard.get_text(), std::nullopt);
        const std::shared_ptr<void> next = c.current_owner();
        const std::optional<std::string> read = clipboard.get_text();
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == current) << read->size() << " bytes";
    }
}

// The server may close the clipboard's connection (xkill does): every
// request fails at once from then on, also the read under way, and the
// process goes on.
TEST_F(X11ClipboardTest, LosingItsConnectionFailsEveryRequestAtOnce) {
    auto clipboard = std::make_unique<X11Clipboard>(x_.display().c_str());
    ASSERT_TRUE(clipboard->put_text("ours"));
    const unsigned long window = selection_owner(x_.display(), "CLIPBOARD");
    ASSERT_NE(window, 0u);
    SilentSelectionOwner hung(x_.display(), "CLIPBOARD");
    const auto start = Clock::now();
    std::future<std::optional<std::string>> read =
        std::async(std::launch::async, [&] { return clipboard->get_text(); });
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(kill_client_of(x_.display(), window));
    EXPECT_EQ(read.get(), std::nullopt);
    EXPECT_LT(seconds_since(start), 1.0) << "the read waited for the silent owner";

    const auto after = Clock::now();
    EXPECT_FALSE(clipboard->put_text("again"));
    EXPECT_EQ(clipboard->get_text(), std::nullopt);
    clipboard.reset();
    EXPECT_LT(seconds_since(after), 0.5);
}

// Memory runs out in the clipboard thread: the read fails and the thread
// goes on serving. An INCR owner's announced size is only a hint: one the
// memory cannot hold does not fail a read of a text that fits.
TEST_F(X11ClipboardTest, AllocationFailureFailsTheReadAndTheThreadGoesOn) {
    constexpr std::size_t kHeadroom = std::size_t{80} << 20;
    struct Case {
        const char* name;
        std::size_t size;
        std::optional<std::uint32_t> announced;
        bool read;
    };
    const Case cases[] = {
        {"a text that fits, announced as 4 GiB", 100'000, 0xfffffff0u, true},
        {"a text larger than the memory left", std::size_t{100} << 20, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CappedReader reader(x_.display(), kHeadroom);
        ASSERT_EQ(reader.ready(), "ready");
        const std::string text = large_text(c.size);
        {
            IncrOwner owner(x_.display(), {text, std::size_t{1} << 20, 0ms, {}, {}, c.announced});
            EXPECT_EQ(reader.read(), c.read ? outcome(text) : "none");
        }
        offer("after", "UTF8_STRING");
        EXPECT_EQ(reader.read(), outcome("after"));
        const std::optional<ExitStatus> status = reader.finish();
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited) << "signal " << status->code;
        EXPECT_EQ(status->code, 0);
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
