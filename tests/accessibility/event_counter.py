#!/usr/bin/python3
"""A screen reader's event side on its own bus connection, run as a child of
a test: registers a listener for the event kinds given, says "ready", and on
a line "report" on its standard input prints what it heard (one event a
line: type, detail1, role, name) and ends. Killing it is a screen reader
that stops.

usage: event_counter.py KIND..."""

import select
import sys

import pyatspi
from gi.repository import GLib

heard = []


def listener(event):
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:
        role, name = "", ""
    heard.append("%s\t%d\t%s\t%s" % (event.type, event.detail1, role, name))


def main():
    pyatspi.Registry.registerEventListener(listener, *sys.argv[1:])
    print("ready", flush=True)
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        ready, _, _ = select.select([sys.stdin], [], [], 0.01)
        if ready:
            if sys.stdin.readline().strip() == "report":
                # What is still on its way arrives first.
                for _ in range(50):
                    while context.pending():
                        context.iteration(False)
                    select.select([], [], [], 0.01)
                print("\n".join(heard), flush=True)
                return


main()
