#include "main/accessibility_requests.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

void AccessibilityRequests::add(std::vector<accessibility::Request> requests) {
    for (accessibility::Request& request : requests) {
        queue_.push_back(std::move(request));
    }
}

std::string AccessibilityRequests::apply(const WidgetRecordList& last_frame) {
    while (!queue_.empty()) {
        accessibility::Request request = std::move(queue_.front());
        queue_.pop_front();
        if (request.kind == accessibility::Request::Kind::Press) {
            return std::move(request.key);
        }
        const auto box =
            std::find_if(last_frame.begin(), last_frame.end(), [&](const auto& widget) {
                return widget.key == request.key && widget.field != nullptr;
            });
        if (box != last_frame.end()) {
            if (box->focused) {
                // A box being edited keeps its own copy of the text: let go.
                ImGui::ClearActiveID();
            }
            // A screen reader's text is outside input like a paste: the
            // field holds only what a box can show.
            make_showable(request.text);
            *box->field = std::move(request.text);
        }
    }
    return {};
}

}  // namespace hashgen
