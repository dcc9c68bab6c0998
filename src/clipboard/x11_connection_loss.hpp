#pragma once

// What happens when the X server goes away or drops one of our connections.
// Xlib's own answer is process-wide: it prints a line and calls exit() in
// whichever thread noticed, so the window's thread and the clipboard's may
// both call exit() at once; and a write to the dead socket may raise SIGPIPE
// first, which ends the process without a word. After this call writes to
// a lost connection fail instead (SIGPIPE is ignored) and a lost connection
// runs only its own exit handler (XSetIOErrorExitHandler): the clipboard's
// ends the clipboard's service, the window's ends the program in one orderly
// way. A connection without one still ends the process with exit(1). Call it
// again after a library that installs its own handler (GTK does) has started.

namespace hashgen {

void prepare_for_x_connection_loss();

}  // namespace hashgen
