#!/usr/bin/env python3
"""The way back to the main window on Weston's desktop shell, which has no task bar: after ファスト,
the keyboard alone reaches the main window again with the shell's window switcher (Super+Tab) and
ends the program with 終了 (Tab to it, Space). Weston runs on its X11 backend inside the test's X
session (xvfb-session.sh) so that keys reach its seat through xdotool; the program runs on that
Weston, its windows read over AT-SPI (inside dbus-run-session), ファスト pressed through it.
Usage: weston_way_back_e2e.py <path of the built mirufeza>"""
import os
import subprocess
import sys
import time

import pyatspi

from mirufeza_e2e import atspi as at
from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.program import BLUE, RED, WHITE, exit_code
from mirufeza_e2e.wayland import SOCKET, prepare_run, program_environment, stop

MAIN = "ノルヴァン+α"


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=False)


def active(frame):
    return frame is not None and pyatspi.STATE_ACTIVE in frame.getState().getStates()


def main():
    work, runtime, _, folder = prepare_run("mirufeza-weston-back.", sys.argv[1], (
        f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
        "[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n[jun]\r\n1=3\r\n").encode())
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={SOCKET}",
                               "--width=1024", "--height=700", "--idle-time=0"], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process = None
    try:
        up = wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 15)
        check(up is not None, "Weston is up on its X11 backend")
        if not up:
            return
        time.sleep(1)
        with at.AccessibilityBus():
            process = at.start(folder, **program_environment(dict(environment, WAYLAND_DISPLAY=SOCKET)))
            main_window = at.frame(process.pid, MAIN, 15)
            check(main_window is not None, "the main window appears")
            if main_window is None:
                return
            # Weston's window on the X screen has the keyboard.
            subprocess.run(["xdotool", "search", "--sync", "--class", "weston", "windowactivate", "--sync"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=15, check=False)
            at.press(at.control(main_window, "ファスト"))
            check(at.frame(process.pid, "サブリミナル実行中") is not None, "ファスト brings up the display window")
            at.spin(1.5)
            keys("super+Tab")
            reached = at.wait_for(lambda: active(at.frame(process.pid, MAIN, 1)), 8)
            check(bool(reached), "Super+Tab brings the main window back to the front with the keyboard")
            main_window = at.frame(process.pid, MAIN, 2)
            for _ in range(8):
                if main_window is None or at.focused(main_window) == "終了":
                    break
                keys("Tab")
                at.spin(0.3)
            keys("space")
            code = exit_code(process, 15)
            check(code == 0, f"Tab to 終了 and Space end the program ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        stop(weston)
        subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
    sys.exit(outcome())
