#!/usr/bin/env python3
"""Under a window manager that writes WM_STATE half a second late, or never (the stand-in of
StandInWindowManager.cpp, in an X session of its own without openbox): 20 quick clicks on スロー
and ファスト, each right after the main window was brought back as from a taskbar. The first tick
after the last click comes as promptly as with any window manager, the ticks keep their rhythm,
and the main window ends minimised (off the screen) with the display window on it.

Usage: late_window_manager_e2e.py <mirufeza> <stand_in_wm>"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from mirufeza_e2e.checks import check, outcome, wait_for  # noqa: E402
from mirufeza_e2e.controls import MAIN_CONTROLS, centre  # noqa: E402
from mirufeza_e2e.program import DISPLAY, MAIN, PositionWrites, exit_code, start  # noqa: E402
from mirufeza_e2e.x11 import SESSION, client_origin, map_state, run, window  # noqa: E402

WORDS = ("[moji]\r\n1=一\r\n2=二\r\n3=三\r\n4=" + "　" * 18 + "\r\n[jun]\r\n1=3\r\n"
         "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=0\r\n[iroJ]\r\n1=255\r\n").encode("cp932")
CLICKS = 20
# The first tick after スロー comes a second later, after ファスト 1.6 s (0.6 s, then the blank
# second); a user notices a second stretched by half.
FIRST_TICK_LATEST = 1.5
CASES = {"late": ["--state-delay-ms", "500"], "never": ["--never"]}


def click_button(main_window, name):
    x, y, _, _ = client_origin(main_window)
    cx, cy = centre(MAIN_CONTROLS[name])
    run("xdotool", "mousemove", str(x + cx), str(y + cy), "click", "1")


def one_case(name, program, stand_in):
    manager = subprocess.Popen([stand_in, *CASES[name]], stdout=subprocess.PIPE, text=True)
    folder = tempfile.mkdtemp(prefix="mirufeza-late-wm.")
    process = None
    try:
        check(manager.stdout.readline().strip() == "ready", f"{name}: the stand-in window manager runs")
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        path = os.path.join(folder, "s", "ss.dat")
        with open(path, "wb") as f:
            f.write(WORDS)
        process = start(folder)
        main_window = window(MAIN, process.pid, 30)
        check(main_window is not None, f"{name}: the main window comes up")
        if not main_window:
            return
        time.sleep(1)
        writes = PositionWrites(path)
        for number in range(CLICKS):
            # Back as from the taskbar, then at once the next speed: the last click is スロー.
            run("xdotool", "windowactivate", main_window)
            time.sleep(0.05)
            click_button(main_window, "Button2" if number % 2 == 0 else "Button1")
            time.sleep(0.1)
        last_click = time.monotonic()
        time.sleep(FIRST_TICK_LATEST + 3)
        writes.stop()
        ticks = [moment for moment, _ in writes.after(last_click)]
        first = ticks[0] - last_click if ticks else None
        check(first is not None and first <= FIRST_TICK_LATEST,
              f"{name}: the first tick comes {first and round(first, 2)} s after the last of {CLICKS} quick"
              f" clicks (at most {FIRST_TICK_LATEST} s)")
        gaps = [b - a for a, b in zip(ticks, ticks[1:])]
        check(bool(gaps) and max(gaps) <= 1.5 and min(gaps) >= 0.5,
              f"{name}: then a tick a second ({[round(g, 2) for g in gaps]})")
        check(wait_for(lambda: map_state(main_window) == "IsUnMapped", 2) is not None,
              f"{name}: the main window ends minimised ({map_state(main_window)})")
        display = window(DISPLAY, process.pid, 2)
        check(display is not None, f"{name}: the display window is on the screen")
        run("xdotool", "windowactivate", main_window)
        time.sleep(0.5)
        click_button(main_window, "Button3")  # 終了
        check(exit_code(process, 10) == 0, f"{name}: 終了 ends the program")
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        manager.terminate()
        manager.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)


def main():
    if sys.argv[1] == "--inner":
        one_case(sys.argv[2], sys.argv[3], sys.argv[4])
        return outcome()
    program, stand_in = (os.path.abspath(a) for a in sys.argv[1:3])
    failed = 0
    for name in CASES:
        failed |= subprocess.run([SESSION, "--no-wm", "--", sys.executable, os.path.abspath(__file__), "--inner",
                                  name, program, stand_in]).returncode
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
