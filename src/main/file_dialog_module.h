#pragma once

// The C interface between the program and its file dialog module, which
// holds all GTK code and is loaded on first use, so that start-up does not
// load GTK and the libraries it brings.

#ifdef __cplusplus
extern "C" {
#endif

// The module's file name; it lives in this folder, relative to the folder of
// the executable (both in the build tree and when installed).
#define HASHGEN_FILE_DIALOG_MODULE_DIR "../lib/hash-generator"
#define HASHGEN_FILE_DIALOG_MODULE_NAME "file-dialog-gtk3.so"

typedef struct HashgenFileDialogSession HashgenFileDialogSession;

// Starts GTK for the X11 backend; NULL when it cannot start. GTK offers no
// way to shut down again, so start it once and keep the session.
HashgenFileDialogSession* hashgen_file_dialog_start(void);
typedef HashgenFileDialogSession* (*HashgenFileDialogStartFn)(void);

// Shows the open dialog, modal and transient for the X11 window
// parent_window (0: none), and blocks until it closes. Returns the chosen
// path's bytes as the file system spells them, or NULL when cancelled; free
// the result with hashgen_file_dialog_free.
char* hashgen_file_dialog_run(HashgenFileDialogSession* session, unsigned long parent_window);
typedef char* (*HashgenFileDialogRunFn)(HashgenFileDialogSession*, unsigned long);

// Called with the dialog's accessible object (an AtkObject*) when it is
// about to show (shown = 1) and before it goes (shown = 0), so that the
// program's accessibility tree can hold it. Optional.
typedef void (*HashgenFileDialogAccessibleFn)(void* user, void* accessible, int shown);
void hashgen_file_dialog_watch_accessible(HashgenFileDialogSession* session,
                                          HashgenFileDialogAccessibleFn watcher, void* user);
typedef void (*HashgenFileDialogWatchAccessibleFn)(HashgenFileDialogSession*,
                                                   HashgenFileDialogAccessibleFn, void*);

void hashgen_file_dialog_free(char* path);
typedef void (*HashgenFileDialogFreeFn)(char*);

void hashgen_file_dialog_stop(HashgenFileDialogSession* session);
typedef void (*HashgenFileDialogStopFn)(HashgenFileDialogSession*);

#ifdef __cplusplus
}
#endif
