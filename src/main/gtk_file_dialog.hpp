#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/services.hpp"

struct GLFWwindow;

namespace hashgen {

// GTK keeps the settings it saves (the file chooser's size, sort order and
// the like) in memory only: the program reads no user settings and writes no
// files. Call at start-up, before any other thread exists (it sets the
// process environment).
void keep_gtk_settings_in_memory();

// The GTK file chooser, run in this process, modal and transient for the
// program's window. The module that holds it, and GTK with it, is loaded on
// first use, so start-up pays for neither; GTK then stays for the rest of
// the run.
class GtkFileDialog final : public FileDialog {
  public:
    explicit GtkFileDialog(GLFWwindow* parent);
    ~GtkFileDialog() override;
    GtkFileDialog(const GtkFileDialog&) = delete;
    GtkFileDialog& operator=(const GtkFileDialog&) = delete;

    // nullopt also when the module or GTK cannot start (reported on stderr).
    std::optional<std::filesystem::path> open_file() override;

    // Told of the dialog's accessible object (an AtkObject*) as it shows
    // (true) and before it goes (false).
    using AccessibleWatcher = std::function<void(void* accessible, bool shown)>;
    void watch_accessible(AccessibleWatcher watcher) { watcher_ = std::move(watcher); }

  private:
    class Module;
    GLFWwindow* parent_;
    std::unique_ptr<Module> module_;
    AccessibleWatcher watcher_;
};

}  // namespace hashgen
