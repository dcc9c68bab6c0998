#pragma once

#include <optional>

#include "app/services.hpp"

struct GLFWwindow;

namespace hashgen {

// GTK keeps the settings it saves (the file chooser's size, sort order and
// the like) in memory only: the program reads no user settings and writes no
// files. Call at start-up, before any other thread exists (it sets the
// process environment).
void keep_gtk_settings_in_memory();

// GTK 3, initialised once for the X11 backend without touching the
// process locale. GTK offers no way to shut down again; this owner marks
// the lifetime in which it may be used.
class GtkSession {
  public:
    GtkSession();
    GtkSession(const GtkSession&) = delete;
    GtkSession& operator=(const GtkSession&) = delete;

    bool ready() const { return ready_; }

  private:
    bool ready_ = false;
};

// The GTK file chooser, run in this process, modal and transient for the
// program's window. GTK starts on first use, so start-up does not pay for it.
class GtkFileDialog final : public FileDialog {
  public:
    explicit GtkFileDialog(GLFWwindow* parent) : parent_(parent) {}

    std::optional<std::filesystem::path> open_file() override;

  private:
    GLFWwindow* parent_;
    std::optional<GtkSession> gtk_;
};

}  // namespace hashgen
