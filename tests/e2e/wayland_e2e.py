#!/usr/bin/env python3
"""The program on Wayland, under a private headless Weston (no X server; run inside
dbus-run-session): the main window appears, Slow draws the words of the settings file in turn, and
Quit ends the program with exit code 0. Weston's headless output has no input devices and xdotool
works only on X, so the buttons are pressed through their accessibility actions (AT-SPI), as a
screen reader presses them; the pixels come from weston-screenshooter.
Usage: wayland_e2e.py <path of the built mirufeza>"""
import shutil
import sys

from mirufeza_e2e import atspi as at
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.pixels import pixels_of
from mirufeza_e2e.program import BLUE, RED, WHITE, exit_code
from mirufeza_e2e.wayland import prepare_run, program_environment, screenshot, start_weston, stop, weston_is_up

FACE = (240, 240, 240)  # the main window's face


def main():
    work, runtime, shots, folder = prepare_run("mirufeza-wayland.", sys.argv[1], (
        f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
        "[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n[jun]\r\n1=3\r\n").encode())
    environment, weston = start_weston(runtime)
    process = None
    try:
        check(weston_is_up(runtime), "headless Weston is up")
        with at.AccessibilityBus():
            process = at.start(folder, **program_environment(environment))
            main_window = at.frame(process.pid, "ノルヴァン+α", 15)
            check(main_window is not None, "the main window appears")
            if main_window is None:
                return 1
            face = at.wait_for(lambda: len(pixels_of(screenshot(shots, environment), FACE)), 5)
            check((face or 0) > 321 * 121 // 2, f"the main window is on the output ({face} face pixels)")

            at.press(at.control(main_window, "スロー"))
            check(at.frame(process.pid, "サブリミナル実行中") is not None, "Slow brings up the display window")
            counts = []
            for _ in range(10):
                at.spin(0.35)
                shot = screenshot(shots, environment)
                counts.append(len(pixels_of(shot, (255, 0, 0))) if shot else 0)
            distinct = []
            for c in counts:
                if c and all(abs(c - d) > max(20, d // 50) for d in distinct):
                    distinct.append(c)
            check(len(distinct) >= 2, f"Slow draws the words in turn in red (red pixels seen {counts})")

            at.press(at.control(main_window, "終了"))
            code = exit_code(process)
            check(code == 0, f"Quit ends the program with exit code 0 ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        stop(weston)
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
