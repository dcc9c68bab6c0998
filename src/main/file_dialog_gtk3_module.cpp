// The file dialog module: GTK 3's file chooser behind the C interface in
// file_dialog_module.h. Built as a loadable module; sees X11 headers.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

#include "main/file_dialog_module.h"

#define HASHGEN_EXPORT __attribute__((visibility("default")))

struct HashgenFileDialogSession {
    HashgenFileDialogAccessibleFn accessible_watcher = nullptr;
    void* accessible_user = nullptr;
};

namespace {

struct WidgetDestroyer {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

void pump_gtk_events() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

// Lets the window manager keep the dialog above the program's window.
std::unique_ptr<GdkWindow, ObjectUnref> make_transient(GtkWidget* dialog, Window parent) {
    GdkWindow* dialog_window = gtk_widget_get_window(dialog);
    GdkDisplay* display = gdk_window_get_display(dialog_window);
    if (parent == 0 || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    std::unique_ptr<GdkWindow, ObjectUnref> foreign(
        gdk_x11_window_foreign_new_for_display(display, parent));
    if (foreign) {
        gdk_window_set_transient_for(dialog_window, foreign.get());
    }
    return foreign;
}

}  // namespace

extern "C" {

HASHGEN_EXPORT HashgenFileDialogSession* hashgen_file_dialog_start(void) {
    gtk_disable_setlocale();  // keep the C locale the rest of the program relies on
    gdk_set_allowed_backends("x11");
    // The recent-files setting stays as it is: with it turned off, GTK 3
    // answers the chooser's note of the chosen file by rewriting the user's
    // shared recently-used.xbel empty, losing every other program's entries.
    if (gtk_init_check(nullptr, nullptr) != TRUE) {
        return nullptr;
    }
    return new (std::nothrow) HashgenFileDialogSession;
}

HASHGEN_EXPORT char* hashgen_file_dialog_run(HashgenFileDialogSession* session,
                                             unsigned long parent_window) {
    if (session == nullptr) {
        return nullptr;
    }
    char* chosen = nullptr;
    {
        const std::unique_ptr<GtkWidget, WidgetDestroyer> dialog(gtk_file_chooser_dialog_new(
            nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
            GTK_RESPONSE_ACCEPT, nullptr));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_select_multiple(chooser, FALSE);
        gtk_widget_realize(dialog.get());
        const auto parent = make_transient(dialog.get(), parent_window);
        AtkObject* accessible = nullptr;
        if (session->accessible_watcher != nullptr) {
            accessible = gtk_widget_get_accessible(dialog.get());
            session->accessible_watcher(session->accessible_user, accessible, 1);
        }

        if (gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
            // The name as the file system spells it, not converted to UTF-8.
            chosen = gtk_file_chooser_get_filename(chooser);
        }
        if (accessible != nullptr) {
            session->accessible_watcher(session->accessible_user, accessible, 0);
        }
    }
    pump_gtk_events();  // or the destroyed dialog stays on screen
    return chosen;
}

HASHGEN_EXPORT void hashgen_file_dialog_watch_accessible(HashgenFileDialogSession* session,
                                                         HashgenFileDialogAccessibleFn watcher,
                                                         void* user) {
    if (session != nullptr) {
        session->accessible_watcher = watcher;
        session->accessible_user = user;
    }
}

HASHGEN_EXPORT void hashgen_file_dialog_free(char* path) {
    g_free(path);
}

HASHGEN_EXPORT void hashgen_file_dialog_stop(HashgenFileDialogSession* session) {
    delete session;
}

}  // extern "C"
