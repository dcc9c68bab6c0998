#pragma once

// The ATK objects of the tree: the application, its frame and one object per
// widget. Each holds the facts of the latest frame and answers the screen
// reader from them.

#include <atk/atk.h>

#include <vector>

#include "accessibility/key_snoopers.hpp"
#include "accessibility/node_facts.hpp"
#include "accessibility/request.hpp"

namespace hashgen::accessibility {

// Shared by every object of one tree: where the window is, whether it is
// active, and the requests collected for the loop.
struct TreeContext {
    int window_x = 0;
    int window_y = 0;
    bool window_active = false;
    std::vector<Request> requests;
};

struct NodeData {
    NodeFacts facts;
    std::vector<AtkObject*> children;  // borrowed: the tree owns every node
    TreeContext* context = nullptr;    // null once the node has left the tree
    // Reported focused for the widget that had the focus and vanished (a
    // button replaced by a spinner), until a widget has the focus again.
    bool focus_stand_in = false;
};

// A new object for a widget of this role (one reference, owned by the caller).
AtkObject* new_widget_object(NodeRole role, TreeContext& context);
// The window's frame, named by its title.
AtkObject* new_frame_object(const char* title, TreeContext& context);
// The application: the frame, then the windows another toolkit shows in the
// process (the file dialog), added and removed as they come and go.
AtkObject* new_application_object(const char* name, AtkObject* frame);
void add_application_window(AtkObject* application, AtkObject* window);
void remove_application_window(AtkObject* application, AtkObject* window);

NodeData& node_data(AtkObject* object);

// Makes `application` the root ATK reports and keeps the bridge's key
// listeners in `snoopers`. Until another toolkit takes over ATK's root.
void install_atk_util(AtkObject* application, KeySnoopers& snoopers);
// ATK reports no root of ours any more.
void uninstall_atk_util();

}  // namespace hashgen::accessibility
