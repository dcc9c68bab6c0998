"""A private X display and D-Bus session for the accessibility tests, with the
program on it, and the AT-SPI client side (pyatspi) to look at it.

Run with Debian's /usr/bin/python3 (pyatspi is not found by other Pythons).
The script re-runs itself inside dbus-run-session, so the tests bring their
own session bus; the accessibility bus is started on demand by it."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

INNER = "HASHGEN_A11Y_INSIDE_SESSION"


def run_inside_session():
    """Runs this script again in a fresh D-Bus session unless already in one,
    and exits with its status."""
    if os.environ.get(INNER) == "1":
        return
    env = dict(os.environ)
    env[INNER] = "1"
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE"):
        env.pop(name, None)
    # The accessibility bus puts its socket in the runtime folder (else in
    # ~/.cache): one of its own, so that sessions running side by side do
    # not take each other's bus.
    runtime = tempfile.mkdtemp(prefix="hashgen-a11y-runtime-")
    env["XDG_RUNTIME_DIR"] = runtime
    try:
        status = subprocess.call(
            ["dbus-run-session", "--", "/usr/bin/python3", sys.argv[0]] + sys.argv[1:], env=env)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(status)


class Display:
    """Xvfb on a free display number, with a private home."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="hashgen-a11y-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.name,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "GSETTINGS_BACKEND": "memory",
            "LC_ALL": "C.UTF-8",
        })
        os.environ["DISPLAY"] = self.name

    def close(self):
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def key(self, name):
        """A key tap as a person makes it: down, a moment, up."""
        self.xdotool("keydown", name)
        time.sleep(0.05)
        self.xdotool("keyup", name)


def pump(seconds=0.0):
    """Lets pyatspi take in events for a while."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_until(condition, timeout=20.0, what="condition"):
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = condition()
        except Exception:  # the tree changes under us: ask again
            value = None
        if value:
            return value
        if time.monotonic() >= end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class Program:
    """The program on a display, and its application in the AT-SPI tree."""

    def __init__(self, display, path, extra_env=None, args=(), in_tree=True):
        """in_tree=False: only the window is waited for, and this process
        asks nothing of the program over AT-SPI (asking makes it a client of
        the program's bridge for as long as it runs)."""
        env = dict(display.env)
        env.update(extra_env or {})
        self.process = subprocess.Popen([path, *args], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.display = display
        try:
            display.xdotool("search", "--sync", "--name", "^Hash Generator$")
            if not in_tree:
                return
            self.app = wait_until(self.find_application, timeout=60.0,
                                  what="the application in the tree")
            self.frame = wait_until(lambda: self.app.getChildAtIndex(0), what="the frame")
            wait_until(lambda: self.frame.childCount > 0, what="the widgets")
        except BaseException:
            self.close()
            raise

    def find_application(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == "Hash Generator" and \
                        app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application that has just gone
                continue
        return None

    def close(self):
        stop(self.process)


def stop(process):
    """Ends a process we started; one that does not end in 10 s is killed."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role, name):
    for child in descendants(node):
        if child.getRoleName() == role and child.name == name:
            return child
    return None
