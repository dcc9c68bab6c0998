#!/usr/bin/python3
"""Debian's Orca as the tests need it: its debug log written line by line
(Orca leaves it buffered, so the last things said reach the file only once
more is said), and no hunting for other Orca instances by process name
(each test's Orca has a D-Bus session of its own; `--replace` would kill
the screen reader of a test running beside it, and without it Orca refuses
to start while one runs).

usage: orca_for_tests.py ORCA-ARGUMENTS..."""

import builtins
import runpy
import sys


def line_buffered_open(file, mode="r", *args, **kwargs):
    if "w" in mode and not args and "buffering" not in kwargs:
        return builtins.open(file, mode, buffering=1, **kwargs)
    return builtins.open(file, mode, *args, **kwargs)


launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
main = launcher["main"]
main.__globals__["open"] = line_buffered_open
main.__globals__["otherOrcas"] = lambda: []
main.__globals__["setProcessName"] = lambda name: None  # "orca" is what --replace kills
sys.argv = ["orca"] + sys.argv[1:]
sys.exit(main())
