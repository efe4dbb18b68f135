#!/usr/bin/env python3
"""The error box of a failed write is seen in every run of a sequence in one X session with
openbox, as a person testing one program after another would have it: each run a fresh copy with
a read-only settings file, Slow, the first tick's refused write must bring up the box, viewable,
and Return answers it. In some runs Return is still held down (repeating) when the box comes up,
as a Return left repeating after the box before: the window manager gives the new box the focus,
and a box that took the repeat for an answer was closed before it was ever drawn. Usage:
error_box_sequence_e2e.py <path of the built mirufeza>"""
import os
import re
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, centre
from mirufeza_e2e.program import BOX, MAIN, start
from mirufeza_e2e.x11 import click, run, window, windows
WORDS = b"[moji]\r\n1=Apple\r\n2=Pear\r\n3=Plum\r\n[jun]\r\n1=3\r\n"
# Whether Return is held down from before the first tick until the box has been looked for.
RUNS = [False, False, True, False, True, False]


def viewable(wid):
    return re.search(r"Map State:\s+IsViewable", run("xwininfo", "-id", wid)) is not None


def one_run(program, number, held):
    folder = tempfile.mkdtemp(prefix="mirufeza-boxes.")
    process = None
    try:
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        path = os.path.join(folder, "s", "ss.dat")
        with open(path, "wb") as f:
            f.write(WORDS)
        os.chmod(path, 0o444)
        process = start(folder)
        main_window = window(MAIN, process.pid, 30)
        check(main_window is not None, f"run {number}: the main window comes up")
        if main_window is None:
            return
        click(main_window, centre(MAIN_CONTROLS["Button1"]))  # Slow: the first tick comes a second later
        if held:
            run("xdotool", "keydown", "Return")
        try:
            box = wait_for(lambda: [w for w in windows(BOX, process.pid) if viewable(w)], 6)
            if box and held:
                time.sleep(1.5)  # the repeats go on under the box
                box = [w for w in windows(BOX, process.pid) if viewable(w)]
        finally:
            if held:
                run("xdotool", "keyup", "Return")
        check(bool(box), f"run {number}{' (Return held)' if held else ''}: the refused write's error box is on screen")
        if box:
            run("xdotool", "windowactivate", "--sync", box[0])
            run("xdotool", "key", "Return")
            check(wait_for(lambda: not windows(BOX, process.pid), 2) is not None,
                  f"run {number}: a fresh Return answers the box")
        with open(path, "rb") as f:
            check(f.read() == WORDS, f"run {number}: the read-only file is unchanged")
    finally:
        if process:
            process.kill()
            process.wait()
        shutil.rmtree(folder + ".home", ignore_errors=True)
        os.chmod(os.path.join(folder, "s"), 0o755)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    for number, held in enumerate(RUNS, 1):
        one_run(sys.argv[1], number, held)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
