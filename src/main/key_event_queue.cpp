/*
 * Splits the queued inputs into frames in arrival order, stopping before a key's second change of
 * state.
 */
#include "main/key_event_queue.hpp"

#include <algorithm>

namespace hashgen {

std::vector<QueuedInput> KeyEventQueue::take_frame() {
    std::vector<QueuedInput> frame;
    std::vector<int> changed;  // keys pressed or released in this frame
    while (!queue_.empty()) {
        const QueuedInput& input = queue_.front();
        // Repeats and characters never end a frame. With press A then release A queued, the
        // release stops the frame and waits for the next one.
        if (input.kind == QueuedInput::Kind::Key && input.action != repeat_action_) {
            if (std::find(changed.begin(), changed.end(), input.key) != changed.end()) {
                break;
            }
            changed.push_back(input.key);
        }
        frame.push_back(input);
        queue_.pop_front();
    }
    return frame;
}

}  // namespace hashgen
