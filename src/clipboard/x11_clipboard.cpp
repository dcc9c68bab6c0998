/*
 * Gives callers a blocking clipboard API backed by a ClipboardService running on its own thread.
 * Each put or get builds a ClipboardRequest with its time limits and waits on handoff_ for the
 * answer. When the display cannot be opened no thread starts, and every call fails at once.
 */
#include "clipboard/x11_clipboard.hpp"

#include "clipboard/clipboard_service.hpp"
#include "clipboard/x11_connection.hpp"

namespace hashgen {

X11Clipboard::X11Clipboard(const char* display_name, ClipboardTimeouts timeouts)
    : timeouts_(timeouts) {
    if (std::unique_ptr<X11Connection> connection = X11Connection::open(display_name)) {
        service_ = std::make_unique<ClipboardService>(std::move(connection), timeouts_.manager);
        // The thread uses this object's handoff_, so the destructor joins it before the members
        // are destroyed.
        thread_ = std::thread([this] { service_->run(handoff_); });
    }
}

X11Clipboard::~X11Clipboard() {
    if (thread_.joinable()) {
        // The thread ends by itself within timeouts_.manager.
        handoff_.post(request(ClipboardRequest::Kind::Shutdown));
        thread_.join();
    }
}

bool X11Clipboard::put_text(std::string_view text) {
    return put(Selection::Clipboard, text);
}

std::optional<std::string> X11Clipboard::get_text() {
    return get(Selection::Clipboard);
}

bool X11Clipboard::put_primary(std::string_view text) {
    return put(Selection::Primary, text);
}

std::optional<std::string> X11Clipboard::get_primary() {
    return get(Selection::Primary);
}

bool X11Clipboard::put(Selection selection, std::string_view text) {
    if (!thread_.joinable()) {
        return false;
    }
    const std::optional<ClipboardAnswer> answer =
        handoff_.call(request(ClipboardRequest::Kind::Put, selection, std::string(text)));
    // A missing answer counts as failure, the same as one that is not ok.
    return answer && answer->ok;
}

std::optional<std::string> X11Clipboard::get(Selection selection) {
    if (!thread_.joinable()) {
        return std::nullopt;
    }
    std::optional<ClipboardAnswer> answer =
        handoff_.call(request(ClipboardRequest::Kind::Get, selection));
    if (!answer || !answer->ok) {
        return std::nullopt;
    }
    return std::move(answer->text);
}

ClipboardRequest X11Clipboard::request(ClipboardRequest::Kind kind, Selection selection,
                                       std::string text) const {
    ClipboardRequest request;
    request.kind = kind;
    request.selection = selection;
    request.text = std::move(text);
    // Both limits are fixed when the request is built, so the deadline runs from the moment of the
    // call: now plus timeouts_.transfer.
    request.stall_limit = timeouts_.request;
    request.deadline = ClipboardRequest::Clock::now() + timeouts_.transfer;
    return request;
}

}  // namespace hashgen
