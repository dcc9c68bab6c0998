// Key listeners a screen reader's bridge puts on the program through ATK:
// each key reaches them with its facts, and one of them may keep it.

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessibility/accessible_tree.hpp"
#include "accessibility/atk_objects.hpp"
#include "accessibility/key_snoopers.hpp"

namespace hashgen::accessibility {
namespace {

struct Heard {
    std::vector<std::string> keys;
    gint answer = FALSE;
    guint remove_on_call = 0;  // a listener that takes itself off while it runs
};

gint listen(AtkKeyEventStruct* event, gpointer data) {
    auto* heard = static_cast<Heard*>(data);
    heard->keys.push_back(
        std::string(event->type == ATK_KEY_EVENT_PRESS ? "press " : "release ") +
        std::string(event->string, static_cast<std::size_t>(event->length)) +
        " sym=" + std::to_string(event->keyval) + " code=" + std::to_string(event->keycode) +
        " state=" + std::to_string(event->state) + " t=" + std::to_string(event->timestamp));
    if (heard->remove_on_call != 0) {
        atk_remove_key_event_listener(std::exchange(heard->remove_on_call, 0u));
    }
    return heard->answer;
}

class KeySnoopersTest : public ::testing::Test {
  protected:
    KeySnoopersTest() { install_atk_util(tree.application(), snoopers); }
    ~KeySnoopersTest() override { uninstall_atk_util(); }

    AccessibleTree tree{"Hash Generator", "Hash Generator"};
    KeySnoopers snoopers;
};

KeyEvent key(bool press, std::string text) {
    KeyEvent event;
    event.press = press;
    event.text = std::move(text);
    event.keysym = 0x61;
    event.keycode = 38;
    event.modifiers = 5;
    event.timestamp_ms = 1234;
    return event;
}

TEST_F(KeySnoopersTest, ListenersHearEachKeyAndOneThatKeepsItConsumesIt) {
    EXPECT_FALSE(snoopers.deliver(key(true, "a")));  // nobody listens yet

    Heard reader, other;
    const guint reader_id = atk_add_key_event_listener(listen, &reader);
    const guint other_id = atk_add_key_event_listener(listen, &other);
    ASSERT_NE(reader_id, 0u);
    ASSERT_NE(other_id, reader_id);

    EXPECT_FALSE(snoopers.deliver(key(true, "a")));
    reader.answer = TRUE;
    EXPECT_TRUE(snoopers.deliver(key(false, "a")));
    const std::vector<std::string> expected{"press a sym=97 code=38 state=5 t=1234",
                                            "release a sym=97 code=38 state=5 t=1234"};
    EXPECT_EQ(reader.keys, expected);
    EXPECT_EQ(other.keys, expected);  // the others hear a kept key too

    atk_remove_key_event_listener(reader_id);
    EXPECT_FALSE(snoopers.deliver(key(true, "b")));
    EXPECT_EQ(reader.keys.size(), 2u);
    EXPECT_EQ(other.keys.size(), 3u);

    // Taking itself off while it runs: heard once, then never again.
    other.remove_on_call = other_id;
    snoopers.deliver(key(true, "c"));
    snoopers.deliver(key(true, "d"));
    EXPECT_EQ(other.keys.size(), 4u);
    EXPECT_TRUE(snoopers.empty());
}

TEST_F(KeySnoopersTest, NoListenerIsKeptOnceTheProgramLetsGoOfAtk) {
    Heard reader;
    uninstall_atk_util();
    EXPECT_EQ(atk_add_key_event_listener(listen, &reader), 0u);
    EXPECT_FALSE(snoopers.deliver(key(true, "a")));
    EXPECT_TRUE(reader.keys.empty());
}

}  // namespace
}  // namespace hashgen::accessibility
