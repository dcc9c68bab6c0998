#pragma once

// Keys and typed characters on their way to the toolkit, a frame's worth
// at a time. Dear ImGui 1.86 sees a key as down or up when a frame starts,
// so a press and its release that arrive between two frames (a quick tap
// during a slow frame, synthetic or remote input) would never be seen, and
// two taps of one key would count once. Each frame takes the inputs in
// order up to the second press or release of a key it already took; the
// rest waits for the next frames.

#include <deque>
#include <vector>

namespace hashgen {

struct QueuedInput {
    enum class Kind { Key, Character };
    Kind kind = Kind::Key;
    // Keys: GLFW's key, scan code, action (press, release, repeat) and mods.
    int key = 0;
    int scancode = 0;
    int action = 0;
    int mods = 0;
    unsigned int codepoint = 0;  // characters
};

class KeyEventQueue {
  public:
    // `repeat_action`: the action of a key held down (GLFW_REPEAT), which
    // changes nothing the toolkit sees; presses and releases do.
    explicit KeyEventQueue(int repeat_action) : repeat_action_(repeat_action) {}

    void push(const QueuedInput& input) { queue_.push_back(input); }
    // The inputs of the next frame, oldest first.
    std::vector<QueuedInput> take_frame();
    bool empty() const { return queue_.empty(); }

  private:
    int repeat_action_;
    std::deque<QueuedInput> queue_;
};

}  // namespace hashgen
