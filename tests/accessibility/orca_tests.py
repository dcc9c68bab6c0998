#!/usr/bin/python3
"""The screen reader itself on the program: Debian's Orca, speaking into its
debug log (no speech needed), announces the frame and the focused widgets.

usage: orca_tests.py PROGRAM X_PEER  (tests/accessibility/x_peer)"""

import os
import subprocess
import sys
import time
import unittest

import atspi_session
from atspi_session import Display, Program, find, stop, wait_until

atspi_session.run_inside_session()

import pyatspi  # noqa: E402  (after the session is there)

SHA256_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
PROGRAM = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
X_PEER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None


class OrcaTests(unittest.TestCase):
    def setUp(self):
        # Cleanups run even when setting up fails half-way.
        self.display = Display()
        self.addCleanup(self.display.close)
        self.program = Program(self.display, PROGRAM)
        self.addCleanup(self.program.close)
        self.log = os.path.join(self.display.home, "orca.log")
        self.orca = subprocess.Popen(["/usr/bin/python3",
                                      os.path.join(os.path.dirname(__file__), "orca_for_tests.py"),
                                      "--debug-file=" + self.log],
                                     env=self.display.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        # Orca's own shutdown can stall on a bus that is going away.
        self.addCleanup(stop, self.orca)
        wait_until(lambda: "Screen reader on." in "".join(self.spoken()), timeout=60.0,
                   what="Orca to start")

    def spoken(self):
        """What Orca said so far, one utterance a line."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, errors="replace") as log:
            return [line.split("SPEECH OUTPUT: ", 1)[1] for line in log
                    if "SPEECH OUTPUT: " in line]

    def test_speaks_the_frame_and_each_focused_widget_with_its_role(self):
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        wait_until(lambda: any("Hash Generator frame" in s for s in self.spoken()),
                   what="the frame announced")
        for _ in range(30):
            if any("SHA-256 push button" in s for s in self.spoken()):
                break
            self.display.key("Tab")
            time.sleep(0.4)
        said = self.spoken()
        self.assertTrue(any("SHA-256 push button" in s for s in said), said)
        self.assertTrue(any("Text Hash page tab" in s for s in said), said)
        frame = [s for s in said if "Hash Generator frame" in s]
        self.assertTrue(frame, said)
        self.assertFalse([s for s in frame if "grayed" in s], frame)

    def test_hears_the_keys_typed_and_keeps_its_own_commands_from_the_program(self):
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        for _ in range(10):
            if any("Input :" in s and "text" in s for s in self.spoken()):
                break
            self.display.key("Tab")
            time.sleep(0.4)
        box = wait_until(lambda: find(self.program.frame, "text", "Input :"), what="the input box")
        text = box.queryText()
        heard = len(self.spoken())
        for key in ("a", "b"):
            self.display.key(key)
        # Each key is echoed, and still typed into the box.
        wait_until(lambda: [s.split("'")[1].strip() for s in self.spoken()[heard:]
                            if s.startswith("'")][-2:] == ["a", "b"],
                   what="the keys echoed: " + repr(self.spoken()[heard:]))
        wait_until(lambda: text.getText(0, -1) == "ab", what="ab in the box")
        # Orca+F (the text's attributes) is the screen reader's: no "f".
        self.display.xdotool("keydown", "Insert")
        self.display.key("f")
        self.display.xdotool("keyup", "Insert")
        self.display.key("c")
        wait_until(lambda: text.getText(0, -1) == "abc",
                   what="abc in the box, not " + repr(text.getText(0, -1)))

    def test_speaks_outcomes_while_the_focus_stays_on_the_button(self):
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        wait_until(lambda: any("Hash Generator frame" in s for s in self.spoken()),
                   what="the frame announced")
        button = find(self.program.frame, "push button", "SHA-256")

        def focused():
            button.clearCache()  # states are cached for clients that listen
            return button.getState().contains(pyatspi.STATE_FOCUSED)

        def widgets_spoken():
            return len([s for s in self.spoken() if "tab " not in s])
        for _ in range(30):
            if focused():
                break
            before = widgets_spoken()
            self.display.key("Tab")
            try:  # a tap the window missed is tapped again
                wait_until(lambda: widgets_spoken() > before, timeout=3.0, what="a widget spoken")
            except AssertionError:
                pass
        self.assertTrue(focused())
        heard = len(self.spoken())
        self.display.key("Return")
        wait_until(lambda: any("SHA-256 hash generated" in s for s in self.spoken()[heard:]),
                   what="the outcome spoken: " + repr(self.spoken()[heard:]))
        self.assertTrue(focused())

        # Compare through AT-SPI, the focus left where it is.
        expected = find(self.program.frame, "entry", "Expected:")
        expected.queryEditableText().setTextContents(SHA256_EMPTY)
        heard = len(self.spoken())
        find(self.program.frame, "push button", "Compare").queryAction().doAction(0)
        wait_until(lambda: any("MATCH - Hashes are identical!" in s
                               for s in self.spoken()[heard:]),
                   what="the verdict spoken: " + repr(self.spoken()[heard:]))
        self.assertTrue(focused())
        said = self.spoken()[heard:]
        self.assertEqual(len([s for s in said if "MATCH - Hashes are identical!" in s]), 1, said)

    def test_a_key_reaches_it_as_the_keysym_of_the_layout_in_use(self):
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        wait_until(lambda: any("Hash Generator frame" in s for s in self.spoken()),
                   what="the frame announced")
        subprocess.run(["setxkbmap", "-layout", "us,ru"], env=self.display.env, check=True)
        keymap = subprocess.run(["xmodmap", "-pk"], env=self.display.env, capture_output=True,
                                text=True, check=True).stdout
        # The key that types "a" in the first layout types "ф" in the second.
        code = next(line.split()[0] for line in keymap.splitlines()
                    if "(a)" in line and line.split()[0].isdigit())
        subprocess.run([X_PEER, "key", self.display.name, "1", code], env=self.display.env,
                       check=True)

        def keysyms():
            with open(self.log, errors="replace") as log:
                return [line.split("keyval_name=(", 1)[1].split(")")[0] for line in log
                        if "keyval_name=(" in line]
        wait_until(lambda: "Cyrillic_ef" in keysyms(),
                   what="the second layout's keysym: " + repr(keysyms()[-6:]))
        subprocess.run([X_PEER, "key", self.display.name, "0", code], env=self.display.env,
                       check=True)


if __name__ == "__main__":
    unittest.main()
