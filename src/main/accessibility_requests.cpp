#include "main/accessibility_requests.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "accessibility/text_units.hpp"
#include "widgets/text_box/text_box.hpp"
#include "widgets/text_box/utf8_text.hpp"

namespace hashgen {

namespace {

// One edit, against the text the edits before it left. Positions past the
// text's end are its end.
void edit(std::string& field, accessibility::Request& request) {
    using Kind = accessibility::Request::Kind;
    const std::size_t begin = accessibility::byte_of_character(field, request.start);
    switch (request.kind) {
        case Kind::SetText:
            field = std::move(request.text);
            break;
        case Kind::InsertText:
            field.insert(begin, request.text);
            break;
        case Kind::DeleteText: {
            const std::size_t stop = request.end < 0
                                         ? field.size()
                                         : accessibility::byte_of_character(field, request.end);
            if (stop > begin) {
                field.erase(begin, stop - begin);
            }
            break;
        }
        case Kind::Press:
        case Kind::Select:
            break;
    }
}

}  // namespace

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
        if (box != last_frame.end() && request.kind == accessibility::Request::Kind::Select) {
            select_in_text_box(box->box_id, *box->field, request.start, request.end);
        } else if (box != last_frame.end()) {
            if (box->focused) {
                // A box being edited keeps its own copy of the text: let go.
                ImGui::ClearActiveID();
            }
            // A screen reader's text is outside input like a paste: the
            // field holds only what a box can show.
            make_showable(request.text);
            edit(*box->field, request);
        }
    }
    return {};
}

}  // namespace hashgen
