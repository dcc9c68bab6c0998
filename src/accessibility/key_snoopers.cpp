/*
 * Keeps the key listeners a bridge registers, by id, and hands each key to them as an ATK key
 * struct. Ids start at 1 and only grow, so 0 can mean that a null listener was refused. Delivery
 * walks a copy of the ids, so a listener may add or remove listeners while it runs.
 */
#include "accessibility/key_snoopers.hpp"

#include <vector>

namespace hashgen::accessibility {

guint KeySnoopers::add(AtkKeySnoopFunc listener, gpointer data) {
    if (listener == nullptr) {
        return 0;
    }
    const guint id = next_id_++;
    listeners_[id] = {listener, data};
    return id;
}

void KeySnoopers::remove(guint id) {
    listeners_.erase(id);
}

bool KeySnoopers::deliver(const KeyEvent& event) {
    AtkKeyEventStruct key{};
    key.type = event.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    key.state = event.modifiers;
    key.keyval = event.keysym;
    key.length = static_cast<gint>(event.text.size());
    // ATK's struct predates const; listeners only read it.
    key.string = const_cast<gchar*>(event.text.c_str());
    key.keycode = static_cast<guint16>(event.keycode);
    key.timestamp = event.timestamp_ms;
    // A listener may remove itself (or others) while it runs.
    std::vector<guint> ids;
    for (const auto& [id, listener] : listeners_) {
        ids.push_back(id);
    }
    bool consumed = false;
    // Every listener still present sees the key, even after another one consumed it. The result is
    // true if any of them did.
    for (const guint id : ids) {
        const auto found = listeners_.find(id);
        if (found != listeners_.end() && found->second.function(&key, found->second.data) != 0) {
            consumed = true;
        }
    }
    return consumed;
}

}  // namespace hashgen::accessibility
