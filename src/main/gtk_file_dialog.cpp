// The one source file of the program that sees X11 headers (their macros
// leak into everything included after them).

#include "main/gtk_file_dialog.hpp"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "clipboard/x11_connection_loss.hpp"
#include "main/file_dialog_module.h"
#include "main/shared_library.hpp"

namespace hashgen {

namespace {

template <typename Function>
Function find_function(const SharedLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.symbol(name));
}

// The dialog runs on GTK's own X connection; input sent to our window
// meanwhile waits in ours and would be acted on once the loop reads it
// again. The dialog is modal: drop the clicks, keys and moves it holds.
void discard_input_sent_while_open(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    if (window == nullptr || display == nullptr) {
        return;
    }
    // After the round trip every event sent before now is in the queue.
    XSync(display, False);
    constexpr long kInput = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ButtonMotionMask;
    XEvent event;
    while (XCheckWindowEvent(display, glfwGetX11Window(window), kInput, &event) == True) {
    }
}

}  // namespace

// The loaded module and its started GTK session.
class GtkFileDialog::Module {
  public:
    // nullptr when the module cannot be loaded or GTK cannot start; says why on stderr.
    static std::unique_ptr<Module> load() {
        const std::filesystem::path path =
            executable_folder() / HASHGEN_FILE_DIALOG_MODULE_DIR / HASHGEN_FILE_DIALOG_MODULE_NAME;
        auto opened = SharedLibrary::open(path);
        if (auto* error = std::get_if<std::string>(&opened)) {
            std::fprintf(stderr, "Error: the file dialog cannot be loaded: %s\n", error->c_str());
            return nullptr;
        }
        auto& library = std::get<SharedLibrary>(opened);
        const Functions functions{
            find_function<HashgenFileDialogStartFn>(library, "hashgen_file_dialog_start"),
            find_function<HashgenFileDialogRunFn>(library, "hashgen_file_dialog_run"),
            find_function<HashgenFileDialogFreeFn>(library, "hashgen_file_dialog_free"),
            find_function<HashgenFileDialogStopFn>(library, "hashgen_file_dialog_stop"),
            find_function<HashgenFileDialogWatchAccessibleFn>(
                library, "hashgen_file_dialog_watch_accessible"),
        };
        if (functions.start == nullptr || functions.run == nullptr || functions.free == nullptr ||
            functions.stop == nullptr) {
            std::fprintf(stderr, "Error: the file dialog module %s is incomplete\n", path.c_str());
            return nullptr;
        }
        HashgenFileDialogSession* session = functions.start();
        // GTK's handler ends the process from whichever thread lost its connection.
        prepare_for_x_connection_loss();
        if (session == nullptr) {
            std::fprintf(stderr, "Error: GTK cannot start, so the file dialog cannot be shown\n");
            return nullptr;
        }
        return std::unique_ptr<Module>(new Module(std::move(library), functions, session));
    }

    ~Module() { functions_.stop(session_); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    std::optional<std::filesystem::path> run(GLFWwindow* parent, const AccessibleWatcher* watcher) {
        if (functions_.watch_accessible != nullptr) {
            functions_.watch_accessible(session_, watcher != nullptr ? tell_watcher : nullptr,
                                        const_cast<AccessibleWatcher*>(watcher));
        }
        const unsigned long parent_window = parent != nullptr ? glfwGetX11Window(parent) : 0;
        const std::unique_ptr<char, HashgenFileDialogFreeFn> chosen(
            functions_.run(session_, parent_window), functions_.free);
        if (!chosen) {
            return std::nullopt;
        }
        // Native bytes, kept as they are.
        return std::filesystem::path(std::string(chosen.get()));
    }

  private:
    struct Functions {
        HashgenFileDialogStartFn start;
        HashgenFileDialogRunFn run;
        HashgenFileDialogFreeFn free;
        HashgenFileDialogStopFn stop;
        HashgenFileDialogWatchAccessibleFn watch_accessible;  // may be missing
    };

    static void tell_watcher(void* watcher, void* accessible, int shown) {
        (*static_cast<AccessibleWatcher*>(watcher))(accessible, shown != 0);
    }

    Module(SharedLibrary library, Functions functions, HashgenFileDialogSession* session)
        : library_(std::move(library)), functions_(functions), session_(session) {}

    SharedLibrary library_;  // declared first: outlives the session
    Functions functions_;
    HashgenFileDialogSession* session_;
};

void keep_gtk_settings_in_memory() {
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

GtkFileDialog::GtkFileDialog(GLFWwindow* parent) : parent_(parent) {}

GtkFileDialog::~GtkFileDialog() = default;

std::optional<std::filesystem::path> GtkFileDialog::open_file() {
    if (!module_) {
        module_ = Module::load();
        if (!module_) {
            return std::nullopt;
        }
    }
    auto chosen = module_->run(parent_, watcher_ ? &watcher_ : nullptr);
    discard_input_sent_while_open(parent_);
    return chosen;
}

}  // namespace hashgen
