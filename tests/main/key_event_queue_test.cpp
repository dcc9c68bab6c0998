// Keys reach the toolkit a frame's worth at a time: a tap that came
// between two frames is seen pressed in one and released in the next, in
// the order typed, characters with their keys.

#include "main/key_event_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hashgen {
namespace {

constexpr int kRelease = 0;
constexpr int kPress = 1;
constexpr int kRepeat = 2;
constexpr int kCtrl = 341;

QueuedInput key(int code, int action) {
    QueuedInput input;
    input.key = code;
    input.action = action;
    return input;
}

QueuedInput typed(char c) {
    QueuedInput input;
    input.kind = QueuedInput::Kind::Character;
    input.codepoint = static_cast<unsigned char>(c);
    return input;
}

// "+A" a press of A, "-A" its release, "~A" a repeat, "'a" a typed a.
std::string describe(const std::vector<QueuedInput>& frame) {
    std::string text;
    for (const QueuedInput& input : frame) {
        if (!text.empty()) {
            text += ' ';
        }
        if (input.kind == QueuedInput::Kind::Character) {
            text += '\'';
            text += static_cast<char>(input.codepoint);
            continue;
        }
        text += input.action == kPress ? '+' : input.action == kRelease ? '-' : '~';
        text +=
            input.key == kCtrl ? std::string("Ctrl") : std::string(1, static_cast<char>(input.key));
    }
    return text;
}

TEST(KeyEventQueue, EachKeyChangesOnceAFrame) {
    struct Case {
        const char* name;
        std::vector<QueuedInput> inputs;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"a tap", {key('A', kPress), key('A', kRelease)}, {"+A", "-A"}},
        {"a chord",
         {key(kCtrl, kPress), key('Z', kPress), key('Z', kRelease), key(kCtrl, kRelease)},
         {"+Ctrl +Z", "-Z -Ctrl"}},
        {"typing faster than the frames",
         {key('A', kPress), typed('a'), key('A', kRelease), key('B', kPress), typed('b'),
          key('B', kRelease), key('A', kPress), typed('a'), key('A', kRelease)},
         {"+A 'a", "-A +B 'b", "-B +A 'a", "-A"}},
        {"a key held down",
         {key('L', kPress), key('L', kRepeat), key('L', kRepeat), key('L', kRelease)},
         {"+L ~L ~L", "-L"}},
        {"an input method's text", {typed('x'), typed('y')}, {"'x 'y"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        KeyEventQueue queue(kRepeat);
        for (const QueuedInput& input : c.inputs) {
            queue.push(input);
        }
        std::vector<std::string> frames;
        while (!queue.empty()) {
            frames.push_back(describe(queue.take_frame()));
        }
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

}  // namespace
}  // namespace hashgen
