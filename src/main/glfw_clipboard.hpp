#pragma once

#include "app/services.hpp"

struct GLFWwindow;

namespace hashgen {

// The X clipboard through GLFW. The program serves what it puts there from
// its own event loop, so the text is gone once the program exits.
class GlfwClipboard final : public Clipboard {
  public:
    explicit GlfwClipboard(GLFWwindow* window) : window_(window) {}

    bool put_text(std::string_view text) override;
    std::optional<std::string> get_text() override;

  private:
    GLFWwindow* window_;
};

}  // namespace hashgen
