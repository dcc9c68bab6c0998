#pragma once

#include <stdexcept>
#include <string>

namespace hashgen {

// The window could not be brought up or kept running; what() is the
// description shown after "Error: ".
class StartupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// GLFW's description of its last error, clearing it.
std::string take_glfw_error_description();

}  // namespace hashgen
