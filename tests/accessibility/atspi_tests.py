#!/usr/bin/python3
"""The program as a screen reader sees it over AT-SPI2: the tree of each
screen against the widget record, actions, text, events, keyboard focus and
the file dialog.

usage: atspi_tests.py PROBE X_PEER  (the program with the window probe, and
tests/accessibility/x_peer)"""

import os
import subprocess
import sys
import shutil
import tempfile
import time
import unittest

import atspi_session
from atspi_session import Display, Program, descendants, find, pump, stop, wait_until

atspi_session.run_inside_session()

import pyatspi  # noqa: E402  (after the session is there)

PROBE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
X_PEER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
TABS = ("Text Hash", "File Hash", "Settings")
SHA256_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"


def read_record(path):
    """The probe's record: one widget a line, fields separated by tabs."""
    def unescape(text):
        return text.replace("\\t", "\t").replace("\\n", "\n").replace("\\\\", "\\")
    widgets = []
    with open(path, encoding="utf-8") as record:
        for line in record.read().splitlines():
            f = line.split("\t")
            widgets.append({
                "kind": f[0], "enabled": f[1] == "1", "selected": f[2] == "1",
                "same_line": f[3] == "1", "value": float(f[5]),
                "rect": tuple(float(v) for v in f[6:10]), "id": unescape(f[10]),
                "text": unescape(f[11])})
    return widgets


def expected_nodes(widgets):
    """(role, name, enabled, checked/selected, rect) for each widget of a record,
    in reading order: the issue's role map, independent of the program's code."""
    nodes = []
    row_label = None
    for index, w in enumerate(widgets):
        kind = w["kind"]
        if kind == "space":
            continue
        if kind == "label":
            previous = widgets[index - 1] if index > 0 else None
            is_status = previous is not None and previous["kind"] == "label" and \
                previous["text"] == "Status:" and w["same_line"]
            role, name = ("status bar" if is_status else "label"), w["text"]
            if not w["same_line"]:
                row_label = w["text"].strip()
        elif kind == "heading":
            role, name = "heading", w["text"]
        elif kind == "separator":
            role, name = "separator", ""
        elif kind == "button":
            role, name = "push button", w["text"]
        elif kind == "selectable":
            role = "page tab" if w["text"] in TABS else "radio button"
            name = w["text"]
        elif kind == "text_box":
            role, name = "entry", row_label
        elif kind == "multiline_text_box":
            role, name = "text", row_label
        elif kind == "progress_bar":
            role, name = "progress bar", w["text"]
        else:
            role, name = "animation", ""
        nodes.append((role, name, w["enabled"], w["selected"], w["rect"]))
    return nodes


def states_of(node):
    return node.getState()


class Event:
    """What an event said, taken when it came (its source may go later)."""

    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        self.any_data = event.any_data if isinstance(event.any_data, str) else None
        try:
            self.role, self.name = event.source.getRoleName(), event.source.name
        except Exception:
            self.role, self.name = None, None


class ProbeProgram(Program):
    def __init__(self, display, in_tree=True):
        self.folder = tempfile.mkdtemp(prefix="hashgen-a11y-record-")
        self.record = os.path.join(self.folder, "record")
        super().__init__(display, PROBE, args=[self.record], in_tree=in_tree)

    def close(self):
        super().close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def widgets(self):
        return read_record(self.record)


class A11yTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        try:
            cls.program = ProbeProgram(cls.display)
        except BaseException:
            cls.display.close()
            raise
        cls.events = []
        cls.listener = lambda event: cls.events.append(Event(event))
        for kind in ("object:state-changed:focused", "object:property-change:accessible-name",
                     "object:text-changed:insert", "object:children-changed",
                     "object:state-changed:checked", "object:state-changed:selected",
                     "window:activate"):
            pyatspi.Registry.registerEventListener(cls.listener, kind)

    @classmethod
    def tearDownClass(cls):
        pyatspi.Registry.deregisterEventListener(cls.listener)
        cls.program.close()
        cls.display.close()

    def setUp(self):
        self.show_screen("Text Hash")
        del self.events[:]

    def node(self, role, name):
        return wait_until(lambda: find(self.program.frame, role, name),
                          what="%s %r" % (role, name))

    def press(self, role, name):
        action = self.node(role, name).queryAction()
        self.assertEqual(action.getName(0), "click")
        return action.doAction(0)

    def show_screen(self, tab):
        self.press("page tab", tab)
        wait_until(lambda: states_of(self.node("page tab", tab)).contains(pyatspi.STATE_SELECTED),
                   what=tab + " shown")

    def events_of(self, kind, role=None):
        return [e for e in self.events if e.type == kind and (role is None or e.role == role)]


class TreeTests(A11yTestCase):
    def test_application_and_frame(self):
        app, frame = self.program.app, self.program.frame
        self.assertEqual(app.getRoleName(), "application")
        self.assertEqual(app.name, "Hash Generator")
        self.assertEqual(frame.getRoleName(), "frame")
        self.assertEqual(frame.name, "Hash Generator")
        states = frame.getState()
        for state in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_SHOWING,
                      pyatspi.STATE_VISIBLE):
            self.assertTrue(states.contains(state), pyatspi.stateToString(state))
        x, y, width, height = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        geometry = self.display.xdotool("search", "--name", "^Hash Generator$",
                                        "getwindowgeometry", "--shell")
        values = dict(line.split("=") for line in geometry.split())
        self.assertEqual((x, y, width, height),
                         (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                          int(values["HEIGHT"])))

    def check_screen(self, tab):
        self.show_screen(tab)
        pump(0.3)
        frame = self.program.frame
        fx, fy, _, _ = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        expected = expected_nodes(self.program.widgets())
        # The notification is what the screen reader is told, not a widget.
        actual = [n for n in descendants(frame)
                  if n.getRoleName() not in ("page tab list", "notification")]
        self.assertEqual([(e[0], e[1]) for e in expected],
                         [(n.getRoleName(), n.name) for n in actual])
        for (role, name, enabled, selected, rect), node in zip(expected, actual):
            with self.subTest(screen=tab, role=role, name=name):
                states = node.getState()
                self.assertEqual(states.contains(pyatspi.STATE_ENABLED), enabled)
                self.assertEqual(states.contains(pyatspi.STATE_SENSITIVE), enabled)
                self.assertTrue(states.contains(pyatspi.STATE_SHOWING))
                self.assertTrue(states.contains(pyatspi.STATE_VISIBLE))
                if role == "page tab":
                    self.assertEqual(states.contains(pyatspi.STATE_SELECTED), selected)
                if role == "radio button":
                    self.assertEqual(states.contains(pyatspi.STATE_CHECKED), selected)
                if role == "text":
                    self.assertTrue(states.contains(pyatspi.STATE_MULTI_LINE))
                x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                for got, want in ((x, fx + rect[0]), (y, fy + rect[1]), (width, rect[2]),
                                  (height, rect[3])):
                    self.assertLessEqual(abs(got - want), 1, (x, y, width, height, rect))
        tab_list = find(frame, "page tab list", "Mode")
        self.assertIsNotNone(tab_list)
        self.assertEqual([c.name for c in tab_list], list(TABS))

    def test_text_hash_screen(self):
        self.check_screen("Text Hash")

    def test_file_hash_screen(self):
        self.check_screen("File Hash")

    def test_settings_screen(self):
        self.check_screen("Settings")

    def test_boxes_are_labelled_by_their_labels(self):
        for role, name in (("text", "Input :"), ("text", "Output"), ("entry", "Expected:")):
            box = self.node(role, name)
            relation = [r for r in box.getRelationSet()
                        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            self.assertEqual(len(relation), 1, name)
            self.assertEqual(relation[0].getTarget(0).name.strip(), name)


class ActionAndTextTests(A11yTestCase):
    def test_sha256_of_text_put_in_through_the_text_interface(self):
        self.show_screen("File Hash")  # a new mode starts with empty boxes
        self.show_screen("Text Hash")
        box = self.node("text", "Input :")
        box.queryEditableText().setTextContents("abc")
        self.assertTrue(self.press("push button", "SHA-256"))
        output = self.node("text", "Output")
        wait_until(lambda: output.queryText().getText(0, -1) == SHA256_ABC, what="the digest")
        text = box.queryText()
        self.assertEqual(text.characterCount, 3)
        self.assertEqual(text.getText(0, -1), "abc")
        inserted = wait_until(
            lambda: [e for e in self.events_of("object:text-changed:insert", "text")
                     if e.name == "Output"], what="the digest's text-changed event")
        self.assertEqual(inserted[-1].any_data, SHA256_ABC)

    def test_text_by_character_word_and_line(self):
        box = self.node("text", "Input :")
        box.queryEditableText().setTextContents("héllo wörld\nsecond line")
        text = box.queryText()
        wait_until(lambda: text.characterCount == 23, what="the new text")
        self.assertEqual(text.getTextAtOffset(1, pyatspi.TEXT_BOUNDARY_CHAR), ("é", 1, 2))
        self.assertEqual(text.getTextAtOffset(8, pyatspi.TEXT_BOUNDARY_WORD_START),
                         ("wörld\n", 6, 12))
        self.assertEqual(text.getTextAtOffset(14, pyatspi.TEXT_BOUNDARY_LINE_START),
                         ("second line", 12, 23))
        self.assertEqual(text.getTextBeforeOffset(14, pyatspi.TEXT_BOUNDARY_LINE_START),
                         ("héllo wörld\n", 0, 12))

    def test_inserts_with_an_overlong_length_and_an_insert_then_a_delete(self):
        box = self.node("text", "Input :")
        editable, text = box.queryEditableText(), box.queryText()
        editable.setTextContents("héllo")
        wait_until(lambda: text.getText(0, -1) == "héllo", what="the first text")
        editable.insertText(5, " wörld", 1000)  # the client claims more than it sends
        wait_until(lambda: text.getText(0, -1) == "héllo wörld", what="the clamped insert")
        editable.insertText(0, ">", 1)
        editable.deleteText(1, 3)  # against the text the insert left
        wait_until(lambda: text.getText(0, -1) == ">llo wörld",
                   what="both edits, not " + repr(text.getText(0, -1)))

    def test_caret_selection_and_character_extents_of_a_box(self):
        box = self.node("text", "Input :")
        editable, text = box.queryEditableText(), box.queryText()
        editable.setTextContents("he\u0301llo wörld")
        wait_until(lambda: text.characterCount == 12, what="the new text")
        area = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        self.display.xdotool("mousemove", str(area.x + area.width // 2),
                             str(area.y + area.height // 2), "click", "1")
        wait_until(lambda: states_of(box).contains(pyatspi.STATE_FOCUSED), what="Input focused")

        self.assertTrue(text.setCaretOffset(4))
        wait_until(lambda: text.caretOffset == 4, what="the caret at 4")
        # Inside e + combining acute: back to the cluster's start.
        text.setCaretOffset(2)
        wait_until(lambda: text.caretOffset == 1, what="the caret on the cluster's start")
        self.assertTrue(text.setSelection(0, 3, 8))
        wait_until(lambda: text.getNSelections() == 1 and text.getSelection(0) == (3, 8),
                   what="the selection 3-8")
        self.assertEqual(text.caretOffset, 8)
        self.assertTrue(text.addSelection(6, 99))  # past the end: to the end
        wait_until(lambda: text.getSelection(0) == (6, 12), what="the selection to the end")
        self.assertTrue(text.removeSelection(0))
        wait_until(lambda: text.getNSelections() == 0, what="no selection")
        self.assertEqual(text.caretOffset, 12)

        x, y, width, height = text.getCharacterExtents(3, pyatspi.DESKTOP_COORDS)
        self.assertGreater(width, 0)
        self.assertGreater(height, 0)
        self.assertTrue(area.x <= x and x + width <= area.x + area.width, (x, width, area))
        self.assertTrue(area.y <= y and y + height <= area.y + area.height, (y, height, area))
        self.assertEqual(text.getOffsetAtPoint(x + width // 2, y + height // 2,
                                               pyatspi.DESKTOP_COORDS), 3)
        # The text's end is drawn nowhere.
        self.assertEqual(text.getCharacterExtents(12, pyatspi.DESKTOP_COORDS), (0, 0, 0, 0))

    def test_compare_result_changes_its_name(self):
        self.node("text", "Input :").queryEditableText().setTextContents("abc")
        self.press("push button", "SHA-256")
        expected = self.node("entry", "Expected:")
        expected.queryEditableText().setTextContents(SHA256_ABC)
        self.press("push button", "Compare")
        result = self.node("label", "✓ MATCH - Hashes are identical!")
        expected.queryEditableText().setTextContents("00")
        self.press("push button", "Compare")
        wait_until(lambda: result.name == "✗ NO MATCH - Hashes differ!", what="the new verdict")
        names = wait_until(lambda: self.events_of("object:property-change:accessible-name", "label"),
                           what="the verdict's name-change event")
        self.assertEqual(names[-1].name, "✗ NO MATCH - Hashes differ!")

    def test_status_line_change_gives_a_name_change_event(self):
        status = wait_until(lambda: [n for n in descendants(self.program.frame)
                                     if n.getRoleName() == "status bar"], what="the status line")[0]
        self.press("page tab", "File Hash")
        wait_until(lambda: status.name == "Switched to File Hash mode", what="the new status")
        names = wait_until(
            lambda: self.events_of("object:property-change:accessible-name", "status bar"),
            what="the status's name-change event")
        self.assertEqual(names[-1].name, "Switched to File Hash mode")

    def test_choices_are_radio_buttons_that_check(self):
        self.show_screen("Settings")
        self.press("radio button", "32 MB")
        choice = self.node("radio button", "32 MB")
        wait_until(lambda: choice.getState().contains(pyatspi.STATE_CHECKED), what="32 MB checked")
        self.assertFalse(self.node("radio button", "64 MB").getState().contains(
            pyatspi.STATE_CHECKED))
        self.node("label", "Selected: 32 MB")


class KeyboardTests(A11yTestCase):
    def test_tab_and_shift_tab_visit_every_interactive_widget_in_reading_order(self):
        interactive = [(role, name) for role, name, _, _, _ in expected_nodes(self.program.widgets())
                       if role in ("page tab", "push button", "radio button", "text", "entry")]
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        visited = []
        for _ in range(len(interactive)):
            del self.events[:]
            self.display.key("Tab")
            gained = wait_until(lambda: [e for e in self.events_of("object:state-changed:focused")
                                         if e.detail1 == 1], what="a focus event")
            visited.append((gained[-1].role, gained[-1].name))
        # Tab starts at the first widget, or after the one focused at start.
        start = interactive.index(visited[0])
        self.assertEqual(visited, (interactive[start:] + interactive[:start])[:len(visited)])
        del self.events[:]
        self.display.key("shift+Tab")
        gained = wait_until(lambda: [e for e in self.events_of("object:state-changed:focused")
                                     if e.detail1 == 1], what="a focus event")
        self.assertEqual((gained[-1].role, gained[-1].name), visited[-2])


    def focus_by_tab(self, role, name):
        """Tabs until (role, name) gains the focus."""
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        for _ in range(40):
            del self.events[:]
            self.display.key("Tab")
            gained = wait_until(lambda: [e for e in self.events_of("object:state-changed:focused")
                                         if e.detail1 == 1], what="a focus event")
            if (gained[-1].role, gained[-1].name) == (role, name):
                return
        self.fail("Tab never reached %s %r" % (role, name))

    def test_enter_and_space_press_the_focused_button(self):
        output = self.node("text", "Output").queryText()
        for key, button, digest in (
                ("Return", "SHA-256",
                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
                ("space", "MD5", "d41d8cd98f00b204e9800998ecf8427e")):
            with self.subTest(key=key):
                self.show_screen("File Hash")  # a new mode starts with empty boxes
                self.show_screen("Text Hash")
                self.focus_by_tab("push button", button)
                self.display.key(key)
                wait_until(lambda: output.getText(0, -1) == digest, what=button + "'s digest")


class FileDialogTests(A11yTestCase):
    def test_the_dialog_and_the_frame_are_both_in_the_tree(self):
        self.show_screen("File Hash")
        self.press("push button", "Select File")
        dialog = wait_until(lambda: [c for c in self.program.app
                                     if c is not None and c.getRoleName() in ("file chooser", "dialog")],
                            what="the file dialog in the tree")
        self.assertEqual(self.program.app.getChildAtIndex(0).getRoleName(), "frame")
        self.assertEqual(self.program.app.getChildAtIndex(0).name, "Hash Generator")
        main_window = self.display.xdotool("search", "--name", "^Hash Generator$").split()
        window = wait_until(
            lambda: [w for w in self.display.xdotool(
                "search", "--onlyvisible", "--pid", str(self.program.process.pid)).split()
                if w not in main_window], what="the dialog's window")[0]
        self.display.xdotool("windowfocus", "--sync", window)
        self.display.key("Escape")
        wait_until(lambda: self.node("push button", "Select File").getState().contains(
            pyatspi.STATE_SHOWING), what="the frame after the dialog")
        self.assertTrue(dialog)


class BusyWindowTests(A11yTestCase):
    def test_calls_are_answered_while_the_pointer_keeps_moving(self):
        window = self.display.xdotool("search", "--name", "^Hash Generator$").split()[0]
        moves = []
        for step in range(1000):  # 5 s, a move every 5 ms
            moves += ["mousemove", "--window", window, str(100 + step % 200), "300",
                      "sleep", "0.005"]
        mover = subprocess.Popen(["xdotool"] + moves, env=self.display.env)
        self.addCleanup(stop, mover)
        component = self.program.frame.queryComponent()
        time.sleep(1.0)  # the loop is drawing without pause by now
        slowest = 0.0
        while mover.poll() is None:
            start = time.monotonic()
            component.getExtents(pyatspi.DESKTOP_COORDS)
            slowest = max(slowest, time.monotonic() - start)
            time.sleep(0.05)
        self.assertLess(slowest, 0.1)


class ClipboardManager:
    """x_peer acting as the desktop's clipboard manager."""

    def __init__(self, display):
        self.process = subprocess.Popen([X_PEER, "clipboard-manager", display.name],
                                        env=display.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            stop(self.process)
            raise RuntimeError("the clipboard manager did not start")

    def saved_text(self):
        """Ends it; the text it was asked to keep."""
        self.process.stdin.close()
        text = self.process.stdout.read()
        self.process.wait(timeout=10)
        return text


class LifeCycleTests(unittest.TestCase):
    """The program started and closed with a screen reader listening."""

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.events = []

    def start(self, in_tree=True):
        self.program = ProbeProgram(self.display, in_tree)
        self.addCleanup(self.program.close)

    def listen(self, *kinds):
        listener = lambda event: self.events.append(Event(event))
        pyatspi.Registry.registerEventListener(listener, *kinds)
        self.addCleanup(pyatspi.Registry.deregisterEventListener, listener, *kinds)
        return listener

    def node(self, role, name):
        return wait_until(lambda: find(self.program.frame, role, name),
                          what="%s %r" % (role, name))

    def close_window(self):
        window = self.display.xdotool("search", "--name", "^Hash Generator$").split()[0]
        subprocess.run([X_PEER, "close", self.display.name, window], env=self.display.env,
                       check=True)
        try:
            return self.program.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("still running 10 s after the close request")

    def test_closed_while_a_listener_is_registered_ends_cleanly_and_keeps_the_copy(self):
        manager = ClipboardManager(self.display)
        self.addCleanup(stop, manager.process)
        self.start()
        self.listen("object:state-changed", "focus:", "object:children-changed")
        self.node("text", "Input :").queryEditableText().setTextContents("abc")
        self.node("push button", "SHA-256").queryAction().doAction(0)
        output = self.node("text", "Output").queryText()
        wait_until(lambda: output.getText(0, -1) == SHA256_ABC, what="the digest")
        copy = [n for n in descendants(self.program.frame)
                if n.getRoleName() == "push button" and n.name == "Copy"][-1]
        copy.queryAction().doAction(0)
        wait_until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                          env=self.display.env, capture_output=True,
                                          text=True).stdout == SHA256_ABC,
                   what="the digest on the clipboard")
        pump(0.3)
        self.assertEqual(self.close_window(), 0)
        self.assertEqual(manager.saved_text(), SHA256_ABC)


    def test_uses_no_cpu_while_idle_with_a_screen_reader_listening(self):
        self.start()
        self.listen("object:state-changed", "focus:", "object:property-change")

        def ticks():
            with open("/proc/%d/stat" % self.program.process.pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime + stime
        settled = [ticks()]

        def settles():  # the frames after start-up are done
            time.sleep(0.3)
            now = ticks()
            return settled.append(now) or settled[-2] == now
        wait_until(settles, what="the program to settle")
        before = ticks()
        time.sleep(10)
        self.assertEqual(ticks() - before, 0, "CPU ticks used in 10 s of idling")

    def event_counter(self, *kinds):
        counter = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "event_counter.py"),
             *kinds], env=self.display.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            text=True)
        self.addCleanup(stop, counter)
        self.assertEqual(counter.stdout.readline().strip(), "ready")
        return counter

    def test_a_screen_reader_that_stops_and_starts_again_hears_each_event_once(self):
        # This process asks nothing of the program: the counters are its only
        # clients, so the bridge drops its listeners when the first one ends.
        self.start(in_tree=False)
        wait_until(lambda: os.path.exists(self.program.record), what="the first frame")
        kinds = ("object:state-changed:focused",)
        first = self.event_counter(*kinds)
        pump(0.5)
        stop(first)
        pump(0.5)
        second = self.event_counter(*kinds)
        pump(0.5)
        self.display.xdotool("search", "--name", "^Hash Generator$", "windowfocus", "--sync")
        for _ in range(3):
            self.display.key("Tab")
            time.sleep(0.4)
        second.stdin.write("report\n")
        second.stdin.flush()
        heard = [line.split("\t") for line in second.stdout.read().splitlines() if line]
        gained = [(role, name) for kind, detail, role, name in heard if detail == "1"]
        self.assertEqual(len(gained), 3, heard)
        self.assertEqual(len(set(gained)), 3, heard)


if __name__ == "__main__":
    unittest.main()
