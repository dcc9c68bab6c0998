#pragma once

// The listeners ATK lets a screen reader's bridge put on the program's keys
// (atk_add_key_event_listener). Each key goes to them before the program
// sees it; one that answers "consumed" keeps it from the program, as a
// screen reader's own commands must be.

#include <atk/atk.h>

#include <map>

#include "accessibility/key_event.hpp"

namespace hashgen::accessibility {

class KeySnoopers {
  public:
    guint add(AtkKeySnoopFunc listener, gpointer data);
    void remove(guint id);
    // True when a listener consumed the key.
    bool deliver(const KeyEvent& event);
    bool empty() const { return listeners_.empty(); }

  private:
    struct Listener {
        AtkKeySnoopFunc function;
        gpointer data;
    };
    std::map<guint, Listener> listeners_;
    guint next_id_ = 1;
};

}  // namespace hashgen::accessibility
