#include "main/glfw_clipboard.hpp"

#include <GLFW/glfw3.h>

namespace hashgen {

bool GlfwClipboard::put_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return false;  // GLFW would silently cut the text at the NUL
    }
    const std::string terminated(text);
    glfwGetError(nullptr);  // clear, so the check below sees only this call
    glfwSetClipboardString(window_, terminated.c_str());
    return glfwGetError(nullptr) == GLFW_NO_ERROR;
}

std::optional<std::string> GlfwClipboard::get_text() {
    glfwGetError(nullptr);
    const char* text = glfwGetClipboardString(window_);
    // NULL with GLFW_FORMAT_UNAVAILABLE: the clipboard holds no text (empty,
    // or only an image). NULL with another error: it cannot be read.
    if (text == nullptr) {
        glfwGetError(nullptr);
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace hashgen
