#include "main/glfw_session.hpp"

#include <GLFW/glfw3.h>

#include "clipboard/x11_connection_loss.hpp"
#include "main/run_app.hpp"
#include "main/startup_error.hpp"

// Last: Xlib's macros (Status, None, ...) would break the headers above.
// clang-format off
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
// clang-format on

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
namespace {

// The window's connection is gone: nothing can be drawn or closed any more.
// Only the main thread uses it, so this is the one place the program ends
// from; the clipboard thread's loss of its own connection only ends its service.
void end_on_lost_connection(Display*, void*) {
    end_process("the connection to the X server was lost");
}

}  // namespace

GlfwSession::GlfwSession() {
    if (glfwInit() != GLFW_TRUE) {
        throw StartupError(take_glfw_error_description());
    }
    if (Display* display = glfwGetX11Display()) {
        prepare_for_x_connection_loss();
        XSetIOErrorExitHandler(display, end_on_lost_connection, nullptr);
    }
}

GlfwSession::~GlfwSession() {
    glfwTerminate();
}

}  // namespace hashgen
