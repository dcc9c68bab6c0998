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
// glfwGetError, which is read where a failure matters. Nothing is printed
// for errors that do not matter.
GlfwSession::GlfwSession() {
    if (glfwInit() != GLFW_TRUE) {
        throw StartupError(take_glfw_error_description());
    }
}

GlfwSession::~GlfwSession() {
    glfwTerminate();
}

}  // namespace hashgen
