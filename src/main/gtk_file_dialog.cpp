// The one source file that sees X11 headers (their macros leak into
// everything included after them).

#include "main/gtk_file_dialog.hpp"

#include <gtk/gtk.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <gdk/gdkx.h>

#include <memory>
#include <string>

namespace hashgen {

namespace {

struct WidgetDestroyer {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

void pump_gtk_events() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

// Lets the window manager keep the dialog above the program's window.
std::unique_ptr<GdkWindow, ObjectUnref> make_transient(GtkWidget* dialog, GLFWwindow* parent) {
    GdkWindow* dialog_window = gtk_widget_get_window(dialog);
    GdkDisplay* display = gdk_window_get_display(dialog_window);
    if (parent == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    std::unique_ptr<GdkWindow, ObjectUnref> foreign(
        gdk_x11_window_foreign_new_for_display(display, glfwGetX11Window(parent)));
    if (foreign) {
        gdk_window_set_transient_for(dialog_window, foreign.get());
    }
    return foreign;
}

}  // namespace

void keep_gtk_settings_in_memory() {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
}

GtkSession::GtkSession() {
    gtk_disable_setlocale();  // keep the C locale the rest of the program relies on
    gdk_set_allowed_backends("x11");
    // The recent-files setting stays as it is: with it turned off, GTK 3
    // answers the chooser's note of the chosen file by rewriting the user's
    // shared recently-used.xbel empty, losing every other program's entries.
    ready_ = gtk_init_check(nullptr, nullptr) == TRUE;
}

std::optional<std::filesystem::path> GtkFileDialog::open_file() {
    if (!gtk_) {
        gtk_.emplace();
    }
    if (!gtk_->ready()) {
        return std::nullopt;
    }

    std::optional<std::filesystem::path> chosen;
    {
        const std::unique_ptr<GtkWidget, WidgetDestroyer> dialog(gtk_file_chooser_dialog_new(
            nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
            GTK_RESPONSE_ACCEPT, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_select_multiple(chooser, FALSE);
        gtk_widget_realize(dialog.get());
        const auto parent = make_transient(dialog.get(), parent_);

        if (gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
            // The name as the file system spells it, not converted to UTF-8.
            const std::unique_ptr<gchar, GFree> filename(gtk_file_chooser_get_filename(chooser));
            if (filename) {
                chosen = std::filesystem::path(std::string(filename.get()));
            }
        }
    }
    pump_gtk_events();  // or the destroyed dialog stays on screen
    return chosen;
}

}  // namespace hashgen
