#!/usr/bin/env python3
"""No modal box of the program can be lost, under openbox (xvfb-session.sh): the error box of a
refused write (a read-only settings file, スロー) and the colour dialog, taken off the screen by
'show desktop' or by a minimise of the box itself, come back when the user turns to the program
(the main window from the taskbar, a click on another of its windows); the box then answers, and
so does the program after it (終了 ends it).

Usage: lost_box_e2e.py <path of the built mirufeza>"""
import os
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import BOX, DISPLAY, MAIN, SETTINGS, exit_code, quit_program, start
from mirufeza_e2e.x11 import click, map_state, press, press_key, run, window, windows

WORDS = ("[moji]\r\n1=一\r\n2=二\r\n3=三\r\n4=" + "　" * 18 + "\r\n[jun]\r\n1=3\r\n").encode("cp932")

# How the box leaves the screen, and how the user turns back to the program.
CASES = [
    ("error box", "show desktop", "the main window from the taskbar"),
    ("error box", "its own minimise", "the main window from the taskbar"),
    ("error box", "its own minimise", "a click on the display window"),
    ("colour dialog", "show desktop", "the main window from the taskbar"),
    ("colour dialog", "its own minimise", "a click on the main window"),
]


def viewable(wid):
    return map_state(wid) == "IsViewable"


def box_of(pid, others):
    """The box on the screen: a visible window of the program that is none of the others."""
    found = wait_for(lambda: [w for w in windows(".*", pid) if w not in others and viewable(w)], 6)
    return found[0] if found else None


def one_case(program, kind, lost, turn):
    what = f"{kind}, {lost}, then {turn}"
    folder = tempfile.mkdtemp(prefix="mirufeza-lost-box.")
    path = os.path.join(folder, "s", "ss.dat")
    process = None
    try:
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        with open(path, "wb") as f:
            f.write(WORDS)
        process = start(folder)
        main_window = window(MAIN, process.pid, 30)
        check(main_window is not None, f"{what}: the main window comes up")
        if not main_window:
            return
        if kind == "error box":
            os.chmod(path, 0o444)
            press(main_window, centre(MAIN_CONTROLS["Button1"]))  # スロー: the first tick's write is refused
            box = window(BOX, process.pid, 6)
            display = window(DISPLAY, process.pid, 2)
            others = {main_window}
        else:
            press(main_window, centre(MAIN_CONTROLS["Button4"]))  # 設定
            display = window(SETTINGS, process.pid)
            others = {main_window, display}
            if display:
                press(display, centre(SETTINGS_CONTROLS["Button3"]))  # 文字色（上）
            box = box_of(process.pid, others)
        check(box is not None, f"{what}: the {kind} comes up")
        if not box:
            return
        if lost == "show desktop":
            run("wmctrl", "-k", "on")
        else:
            run("xdotool", "windowminimize", box)
        gone = wait_for(lambda: not viewable(box), 3)
        print(f"     {what}: the {kind} {'left' if gone else 'stayed on'} the screen", flush=True)
        time.sleep(0.5)
        if turn == "the main window from the taskbar":
            run("xdotool", "windowactivate", main_window)
        elif turn == "a click on the main window":
            click(main_window, (8, 8))  # where it has no control
        else:
            click(display, (20, 20))
        check(wait_for(lambda: viewable(box), 3) is not None, f"{what}: the {kind} comes back")
        os.chmod(path, 0o644)  # from now on the writes go through: no box after this one
        press_key(box, "Return" if kind == "error box" else "Escape")
        check(wait_for(lambda: not viewable(box), 3) is not None, f"{what}: the {kind} answers")
        quit_program(process, main_window, f"{what}: then 終了 ends the program with exit code 0")
    finally:
        if process and exit_code(process, 0) is None:
            process.kill()
            process.wait()
        run("wmctrl", "-k", "off")
        wait_for(lambda: "= 0" in run("xprop", "-root", "_NET_SHOWING_DESKTOP"), 3)
        if os.path.exists(path):
            os.chmod(path, 0o644)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)


def main():
    for case in CASES:
        one_case(sys.argv[1], *case)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
