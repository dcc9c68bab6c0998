#include "main/glfw_session.hpp"

#include <GLFW/glfw3.h>

#include "main/startup_error.hpp"

namespace hashgen {

std::string take_glfw_error_description() {
    const char* description = nullptr;
    const int code = glfwGetError(&description);
    if (code == GLFW_NO_ERROR || description == nullptr) {
        return "unknown GLFW error";
    }
    return description;
}

// No error callback is installed: GLFW keeps the last error for
// glfwGetError, which is read where a failure matters. Nothing is printed,
// so a clipboard without text (GLFW_FORMAT_UNAVAILABLE) stays harmless.
GlfwSession::GlfwSession() {
    if (glfwInit() != GLFW_TRUE) {
        throw StartupError(take_glfw_error_description());
    }
}

GlfwSession::~GlfwSession() {
    glfwTerminate();
}

}  // namespace hashgen
