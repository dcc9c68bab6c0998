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

}  // namespace hashgen
