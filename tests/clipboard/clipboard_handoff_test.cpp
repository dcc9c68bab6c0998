// The clipboard's pieces that need no display: the Latin-1 conversions of
// the STRING target and the UI thread's handoff to the clipboard thread.

#include "clipboard/clipboard_handoff.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "clipboard/latin1_text.hpp"

namespace hashgen {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Latin1Text, ConvertsWhatFitsAndRefusesTheRest) {
    struct Case {
        std::string utf8;
        std::optional<std::string> latin1;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ASCII\n", "plain ASCII\n"},
        {"caf\u00e9 \u00a0\u00ff\u0080", "caf\xe9 \xa0\xff\x80"},
        {"\u0100", std::nullopt},      // just above Latin-1
        {"ok \u2713", std::nullopt},   // three bytes
        {"\U0001F600", std::nullopt},  // four bytes
        {"caf\xc3", std::nullopt},     // cut short
        {"\xc3(", std::nullopt},       // bad continuation
        {"\xc1\xa9", std::nullopt},    // overlong form of U+0069
        {"\xe9", std::nullopt},        // Latin-1 already, not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::optional<std::string> latin1 = utf8_to_latin1(c.utf8);
        EXPECT_EQ(latin1, c.latin1);
        if (latin1) {
            EXPECT_EQ(latin1_to_utf8(*latin1), c.utf8);
        }
    }
    std::string every_byte;
    for (int c = 0; c < 256; ++c) {
        every_byte += static_cast<char>(c);
    }
    EXPECT_EQ(utf8_to_latin1(latin1_to_utf8(every_byte)), every_byte);
}

bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, static_cast<int>(timeout.count())) == 1;
}

ClipboardRequest request(ClipboardRequest::Kind kind, std::chrono::milliseconds stall_limit,
                         std::chrono::milliseconds cap = 60s) {
    ClipboardRequest r;
    r.kind = kind;
    r.stall_limit = stall_limit;
    r.deadline = Clock::now() + cap;
    return r;
}

TEST(ClipboardHandoff, AnswerReachesTheWaitingCaller) {
    ClipboardHandoff handoff;
    std::thread clipboard_thread([&] {
        ASSERT_TRUE(readable(handoff.wake_fd(), 10'000ms));
        std::optional<ClipboardRequest> taken = handoff.take_request();
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->kind, ClipboardRequest::Kind::Get);
        EXPECT_FALSE(handoff.take_request());
        handoff.answer({taken->id, true, "text"});
    });
    const std::optional<ClipboardAnswer> answer =
        handoff.call(request(ClipboardRequest::Kind::Get, 10'000ms));
    clipboard_thread.join();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->text, "text");
}

TEST(ClipboardHandoff, CallerStopsAtTheDeadlineAndALateAnswerIsDropped) {
    ClipboardHandoff handoff;
    const auto start = Clock::now();
    EXPECT_FALSE(handoff.call(request(ClipboardRequest::Kind::Get, 200ms)));
    EXPECT_GE(Clock::now() - start, 200ms);

    // The late answer to the first call must not pass for the answer to the next.
    std::optional<ClipboardRequest> first = handoff.take_request();
    ASSERT_TRUE(first);
    std::thread clipboard_thread([&] {
        handoff.answer({first->id, true, "late"});
        ASSERT_TRUE(readable(handoff.wake_fd(), 10'000ms));
        std::optional<ClipboardRequest> second = handoff.take_request();
        ASSERT_TRUE(second);
        handoff.answer({second->id, true, "current"});
    });
    const std::optional<ClipboardAnswer> answer =
        handoff.call(request(ClipboardRequest::Kind::Get, 10'000ms));
    clipboard_thread.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "current");
}

// Progress every 200 ms over 1.6 s keeps a caller with a 1 s stall limit
// waiting; once progress stops, the wait ends a stall limit later. The
// overall cap ends a wait that progress would keep going.
TEST(ClipboardHandoff, ProgressExtendsTheWaitUntilItStallsOrTheCapIsReached) {
    struct Case {
        const char* name;
        int progress_steps;
        bool answered;  // the clipboard thread answers after its progress steps
        std::chrono::milliseconds cap;
        bool ok;
        std::chrono::milliseconds min_wait, max_wait;
    };
    const Case cases[] = {
        {"steady progress, then the answer", 8, true, 60s, true, 1600ms, 9s},
        {"progress, then a stall", 4, false, 60s, false, 1800ms, 9s},
        {"steady progress past the cap", 8, false, 1200ms, false, 1200ms, 2400ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHandoff handoff;
        std::atomic<bool> caller_done{false};
        std::thread clipboard_thread([&] {
            ASSERT_TRUE(readable(handoff.wake_fd(), 10'000ms));
            std::optional<ClipboardRequest> taken = handoff.take_request();
            ASSERT_TRUE(taken);
            for (int step = 0; step < c.progress_steps && !caller_done; ++step) {
                std::this_thread::sleep_for(200ms);  // the pace of another program's pieces
                handoff.progress(taken->id);
            }
            if (c.answered) {
                handoff.answer({taken->id, true, "text"});
            }
        });
        const auto start = Clock::now();
        const std::optional<ClipboardAnswer> answer =
            handoff.call(request(ClipboardRequest::Kind::Get, 1000ms, c.cap));
        const auto waited = Clock::now() - start;
        caller_done = true;
        clipboard_thread.join();
        EXPECT_EQ(answer.has_value(), c.ok);
        if (answer) {
            EXPECT_EQ(answer->text, "text");
        }
        EXPECT_GE(waited, c.min_wait);
        EXPECT_LT(waited, c.max_wait);
    }
}

// The clipboard thread enforces the limits and answers when they run out;
// its answer may come a moment after the requester's own clock says the
// limit has passed. The requester takes it, and waits on its own only a
// little longer for a thread that cannot answer at all.
TEST(ClipboardHandoff, TheClipboardThreadsVerdictIsAwaitedJustBeyondTheLimit) {
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> answer_after;
        bool answered;
        std::chrono::milliseconds min_wait, max_wait;
    };
    const Case cases[] = {
        {"a verdict 150 ms after the stall limit", 1150ms, true, 1150ms, 1400ms},
        {"no verdict", std::nullopt, false, 1000ms + ClipboardHandoff::kVerdictGrace, 3s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHandoff handoff;
        const auto start = Clock::now();
        std::thread clipboard_thread([&] {
            ASSERT_TRUE(readable(handoff.wake_fd(), 10'000ms));
            std::optional<ClipboardRequest> taken = handoff.take_request();
            ASSERT_TRUE(taken);
            if (c.answer_after) {
                std::this_thread::sleep_until(start + *c.answer_after);
                handoff.answer({taken->id, false, std::nullopt});
            }
        });
        const std::optional<ClipboardAnswer> answer =
            handoff.call(request(ClipboardRequest::Kind::Get, 1000ms));
        const auto waited = Clock::now() - start;
        clipboard_thread.join();
        EXPECT_EQ(answer.has_value(), c.answered);
        EXPECT_GE(waited, c.min_wait);
        EXPECT_LT(waited, c.max_wait);
    }
}

TEST(ClipboardHandoff, PostedRequestsWakeTheClipboardThreadInOrder) {
    ClipboardHandoff handoff;
    EXPECT_FALSE(readable(handoff.wake_fd(), 0ms));
    ClipboardRequest put = request(ClipboardRequest::Kind::Put, 1s);
    put.text = "copied";
    handoff.post(std::move(put));
    handoff.post(request(ClipboardRequest::Kind::Shutdown, 1s));
    EXPECT_TRUE(readable(handoff.wake_fd(), 0ms));
    const std::optional<ClipboardRequest> first = handoff.take_request();
    const std::optional<ClipboardRequest> second = handoff.take_request();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "copied");
    EXPECT_EQ(second->kind, ClipboardRequest::Kind::Shutdown);
    EXPECT_FALSE(handoff.take_request());
    EXPECT_FALSE(readable(handoff.wake_fd(), 0ms));
}

}  // namespace
}  // namespace hashgen
