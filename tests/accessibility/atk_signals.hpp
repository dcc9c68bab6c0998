/*
 * Records the signals of watched ATK objects as strings in seen, in the order they fire, so a test
 * can compare them with an expected vector. watch connects each handler with this Signals as its
 * user data, and the destructor disconnects by that data on every watched object, so no handler is
 * left writing into a destroyed recorder. Copying is deleted because the connections hold this
 * object's address.
 */
#pragma once

// The signals an ATK object emits, as the bridge would turn them into events,
// in order: "insert:offset:length:text", "remove:offset:length",
// "caret:offset", "state:name+", "property:name", "children:index".

#include <atk/atk.h>

#include <string>
#include <vector>

namespace hashgen::accessibility {

// Counts the signals an object emits between two frames.
struct Signals {
    std::vector<std::string> seen;
    // No reference is taken on these objects, so each must still exist when the destructor
    // disconnects from it.
    std::vector<AtkObject*> watched;

    Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    ~Signals() {
        for (AtkObject* object : watched) {
            g_signal_handlers_disconnect_by_data(object, this);
        }
    }

    static void on_property(AtkObject*, AtkPropertyValues* values, Signals* self) {
        self->seen.push_back(std::string("property:") + values->property_name);
    }
    static void on_state(AtkObject*, const char* state, gboolean on, Signals* self) {
        self->seen.push_back(std::string("state:") + state + (on ? "+" : "-"));
    }
    // For example, a one-character insert of x at offset 3 is recorded as insert:3:1:x.
    static void on_insert(AtkObject*, gint offset, gint length, const char* text, Signals* self) {
        self->seen.push_back("insert:" + std::to_string(offset) + ":" + std::to_string(length) +
                             ":" + text);
    }
    // The removed text is dropped; only offset and length are recorded.
    static void on_remove(AtkObject*, gint offset, gint length, const char*, Signals* self) {
        self->seen.push_back("remove:" + std::to_string(offset) + ":" + std::to_string(length));
    }
    static void on_caret(AtkObject*, gint offset, Signals* self) {
        self->seen.push_back("caret:" + std::to_string(offset));
    }
    static void on_children(AtkObject*, guint index, gpointer, Signals* self) {
        self->seen.push_back("children:" + std::to_string(index));
    }

    // Watching the same object twice connects every handler twice, so each of its signals is then
    // recorded twice. Text signals are connected only for objects implementing AtkText.
    void watch(AtkObject* object) {
        watched.push_back(object);
        g_signal_connect(object, "property-change", G_CALLBACK(on_property), this);
        g_signal_connect(object, "state-change", G_CALLBACK(on_state), this);
        g_signal_connect(object, "children-changed", G_CALLBACK(on_children), this);
        if (ATK_IS_TEXT(object)) {
            g_signal_connect(object, "text-insert", G_CALLBACK(on_insert), this);
            g_signal_connect(object, "text-remove", G_CALLBACK(on_remove), this);
            g_signal_connect(object, "text-caret-moved", G_CALLBACK(on_caret), this);
        }
    }
};

}  // namespace hashgen::accessibility
