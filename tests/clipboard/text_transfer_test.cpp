// The requestor's side of a selection read, driven without X: what the
// owner's answers give, in what steps.

#include "clipboard/text_transfer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace hashgen {
namespace {

using Next = TextTransfer::Next;

constexpr XId kUtf8 = 10, kString = 11, kIncr = 12, kAtom = 13;
constexpr TextTransfer::Types kTypes{kUtf8, kString, kIncr};

// One report to the transfer and the step it must ask for next.
struct Report {
    // Kind decides which TextTransfer call send() makes. Part and Value both go to on_property and
    // differ only in the last flag, which is true when the whole value was read.
    enum class Kind { Notify, Refuse, Part, Value, NewPiece, Fail } kind;
    XId type = 0;
    int format = 8;
    std::string data;
    // next is the step the transfer must ask for after this report; the test checks both the
    // call's return and next().
    Next next;
};

// A refusal carries no type or data, so type and format are zeroed.
Report refuse(Next next) {
    return {Report::Kind::Refuse, 0, 0, {}, next};
}
Report notify() {
    return {Report::Kind::Notify, 0, 0, {}, Next::ReadProperty};
}
// The whole value of the property, or (part) a part with more to come.
Report value(XId type, std::string data, Next next, int format = 8) {
    return {Report::Kind::Value, type, format, std::move(data), next};
}
// A part always asks to read the property again, because more of the same value is still to come.
Report part(XId type, std::string data, int format = 8) {
    return {Report::Kind::Part, type, format, std::move(data), Next::ReadProperty};
}
Report new_piece() {
    return {Report::Kind::NewPiece, 0, 0, {}, Next::ReadProperty};
}
// Copies the number's bytes into one format-32 item of type kIncr. After this announcement the
// transfer waits for pieces instead of ending.
Report incr(std::uint32_t announced) {
    std::string item(sizeof announced, '\0');
    // memcpy keeps the number's bytes as they lie in memory; incr(6) gives four bytes of data.
    std::memcpy(item.data(), &announced, sizeof announced);
    return value(kIncr, item, Next::WaitForPiece, 32);
}
Report piece(XId type, std::string data) {
    return value(type, std::move(data), Next::WaitForPiece);
}
// An empty piece ends a piece-wise read. Its type may differ from the pieces' type: the Latin-1
// case ends with kAtom and still succeeds, but with no pieces at all a kAtom end yields nothing.
Report last_piece(XId type = kUtf8) {
    return value(type, {}, Next::Done);
}
Report fail() {
    return {Report::Kind::Fail, 0, 0, {}, Next::Done};
}

// Turns one report into the matching TextTransfer call and returns the step that call asks for.
Next send(TextTransfer& transfer, const Report& report) {
    switch (report.kind) {
        case Report::Kind::Notify:
            return transfer.on_notify(true);
        case Report::Kind::Refuse:
            return transfer.on_notify(false);
        case Report::Kind::Part:
        case Report::Kind::Value:
            return transfer.on_property(
                {report.type, report.format, report.data, report.kind == Report::Kind::Value});
        case Report::Kind::NewPiece:
            return transfer.on_new_piece();
        case Report::Kind::Fail:
            return transfer.fail();
    }
    // Reached only if kind holds a value outside the enum, because the switch covers every Kind.
    return Next::Done;
}

struct Case {
    const char* name;
    std::vector<Report> reports;
    std::optional<std::string> text;
    // The cases that set 3 or 2 check both sides of the limit: exactly 3 bytes passes, while "abc"
    // plus "d" fails.
    std::size_t max_bytes = TextTransfer::kMaxBytes;
};

TEST(TextTransfer, OwnersAnswersGiveTheTextOrNothing) {
    // Trace of "in parts": notify gives ReadProperty, each part gives ReadProperty and appends its
    // bytes, and the final value gives Done with "abcde". Cases after the blank line go through
    // INCR: an announcement, then a new_piece before each piece.
    const Case cases[] = {
        {"UTF-8 at once", {notify(), value(kUtf8, "caf\u00e9", Next::Done)}, "caf\u00e9"},
        {"in parts",
         {notify(), part(kUtf8, "ab"), part(kUtf8, "cd"), value(kUtf8, "e", Next::Done)},
         "abcde"},
        {"empty", {notify(), value(kUtf8, "", Next::Done)}, ""},
        {"Latin-1 when UTF-8 is refused",
         {refuse(Next::Convert), notify(), value(kString, "caf\xe9", Next::Done)},
         "caf\u00e9"},
        {"both refused", {refuse(Next::Convert), refuse(Next::Done)}, std::nullopt},
        {"not text", {notify(), value(kAtom, "abcd", Next::Done, 32)}, std::nullopt},
        {"text type, 16-bit", {notify(), value(kUtf8, "abcd", Next::Done, 16)}, std::nullopt},
        {"empty, 32-bit", {notify(), value(kUtf8, "", Next::Done, 32)}, std::nullopt},
        {"property missing", {notify(), value(0, "", Next::Done, 0)}, std::nullopt},
        {"type changes between parts",
         {notify(), part(kUtf8, "ab"), value(kString, "c", Next::Done)},
         std::nullopt},
        {"larger than allowed",
         {notify(), part(kUtf8, "abc"), value(kUtf8, "d", Next::Done)},
         std::nullopt,
         3},
        {"as large as allowed", {notify(), value(kUtf8, "abc", Next::Done)}, "abc", 3},

        {"pieces",
         {notify(), incr(6), new_piece(), piece(kUtf8, "abc"), new_piece(), piece(kUtf8, "def"),
          new_piece(), last_piece()},
         "abcdef"},
        {"a piece in parts",
         {notify(), incr(6), new_piece(), part(kUtf8, "ab"), piece(kUtf8, "c"), new_piece(),
          last_piece()},
         "abc"},
        {"Latin-1 pieces, the end typed otherwise",
         {notify(), incr(2), new_piece(), piece(kString, "\xe9"), new_piece(), piece(kString, "e"),
          new_piece(), last_piece(kAtom)},
         "\u00e9e"},
        {"no pieces, the end typed as text", {notify(), incr(0), new_piece(), last_piece()}, ""},
        {"no pieces, the end not text",
         {notify(), incr(0), new_piece(), last_piece(kAtom)},
         std::nullopt},
        {"pieces of two types",
         {notify(), incr(2), new_piece(), piece(kUtf8, "a"), new_piece(),
          value(kString, "b", Next::Done)},
         std::nullopt},
        {"a 32-bit piece",
         {notify(), incr(4), new_piece(), value(kUtf8, "abcd", Next::Done, 32)},
         std::nullopt},
        {"the property gone between pieces",
         {notify(), incr(4), new_piece(), value(0, "", Next::Done, 0)},
         std::nullopt},
        {"pieces beyond what is allowed",
         {notify(), incr(2), new_piece(), piece(kUtf8, "ab"), new_piece(),
          value(kUtf8, "c", Next::Done)},
         std::nullopt,
         2},
        {"more than announced",
         {notify(), incr(1), new_piece(), piece(kUtf8, "abc"), new_piece(), last_piece()},
         "abc"},
        {"an announcement of no size",
         {notify(), value(kIncr, "", Next::WaitForPiece, 32), new_piece(), piece(kUtf8, "a"),
          new_piece(), last_piece()},
         "a"},
        {"a stall between pieces",
         {notify(), incr(6), new_piece(), piece(kUtf8, "abc"), fail()},
         std::nullopt},
        {"a stall before the answer", {fail()}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh transfer, so no state leaks from one case to the next.
        TextTransfer transfer(kTypes, c.max_bytes);
        ASSERT_EQ(transfer.start(), Next::Convert);
        EXPECT_EQ(transfer.target(), kUtf8);
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            SCOPED_TRACE("report " + std::to_string(i));
            // A step that differs stops this case at once, because later reports would be judged
            // against a wrong state.
            ASSERT_EQ(send(transfer, c.reports[i]), c.reports[i].next);
            ASSERT_EQ(transfer.next(), c.reports[i].next);
        }
        // A case that fails anywhere must leave nullopt rather than partial text.
        EXPECT_EQ(transfer.take_result(), c.text);
    }
}

// Reports that do not fit the step the transfer waits for change nothing:
// late or stray events from an owner cannot steer it.
TEST(TextTransfer, ReportsOutOfTurnAreIgnored) {
    // Without a second argument the transfer uses its default byte limit.
    TextTransfer transfer(kTypes);
    // Before start() the transfer asks for nothing, and a notify does not move it.
    EXPECT_EQ(transfer.next(), Next::Done) << "before start";
    EXPECT_EQ(transfer.on_notify(true), Next::Done);
    EXPECT_EQ(transfer.take_result(), std::nullopt);

    transfer.start();
    // While it waits for the answer to Convert, property and new-piece reports leave the step at
    // Convert.
    EXPECT_EQ(transfer.on_property({kUtf8, 8, "stray", true}), Next::Convert);
    EXPECT_EQ(transfer.on_new_piece(), Next::Convert);
    EXPECT_EQ(transfer.take_result(), std::nullopt) << "not done";
    // A second notify while the read is pending asks again to read; it neither restarts nor
    // advances the transfer.
    EXPECT_EQ(transfer.on_notify(true), Next::ReadProperty);
    EXPECT_EQ(transfer.on_notify(true), Next::ReadProperty);
    EXPECT_EQ(transfer.on_new_piece(), Next::ReadProperty);
    EXPECT_EQ(transfer.on_property({kUtf8, 8, "text", true}), Next::Done);
    // After Done, neither a further value nor fail() replaces the result.
    EXPECT_EQ(transfer.on_property({kUtf8, 8, "more", true}), Next::Done);
    EXPECT_EQ(transfer.fail(), Next::Done);
    EXPECT_EQ(transfer.take_result(), "text") << "a failure after the end changes nothing";
    // take_result empties the result, so a second call finds nothing.
    EXPECT_EQ(transfer.take_result(), std::nullopt) << "taken";

    // A new start forgets the last read.
    transfer.start();
    // After the second start, the old "text" is gone and only the new read counts.
    EXPECT_EQ(transfer.on_notify(true), Next::ReadProperty);
    EXPECT_EQ(transfer.on_property({kUtf8, 8, "next", true}), Next::Done);
    EXPECT_EQ(transfer.take_result(), "next");
}

// An announced size is reserved ahead only as far as allowed, and a text
// smaller than announced does not keep the reservation.
TEST(TextTransfer, AnAnnouncedSizeIsAHintOnly) {
    // A 64 MiB limit, far below the 4 GiB the owner announces next.
    TextTransfer transfer(kTypes, std::size_t{64} << 20);
    transfer.start();
    transfer.on_notify(true);
    // The announcement claims 0xffffffff bytes, but only the five bytes of "small" arrive before
    // the empty end.
    for (const Report& report :
         {incr(0xffffffffu), new_piece(), piece(kUtf8, "small"), new_piece(), last_piece()}) {
        send(transfer, report);
    }
    const std::optional<std::string> text = transfer.take_result();
    ASSERT_EQ(text, "small");
    // A capacity under 1 MiB shows that the returned string does not keep room sized by the
    // announcement or by the 64 MiB limit.
    EXPECT_LT(text->capacity(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace hashgen
