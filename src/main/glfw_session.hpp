#pragma once

#include <string>

namespace hashgen {

// Owns the GLFW library: initialised for the lifetime of this object.
class GlfwSession {
  public:
    GlfwSession();  // throws StartupError with GLFW's description
    ~GlfwSession();
    GlfwSession(const GlfwSession&) = delete;
    GlfwSession& operator=(const GlfwSession&) = delete;
};

// GLFW's description of its last error, clearing it.
std::string take_glfw_error_description();

}  // namespace hashgen
