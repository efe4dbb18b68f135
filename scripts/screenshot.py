#!/usr/bin/env python3
"""Takes docs/screenshot.png inside the X session of tests/e2e/xvfb-session.sh: a temporary copy of
the program with three words and colours in its settings file, スロー pressed, the main window
brought back and 設定 pressed, the three windows set side by side, the whole screen taken.
Usage: screenshot.py <path of the built mirufeza> <png to write>"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from mirufeza_e2e import x11  # noqa: E402
from mirufeza_e2e.controls import MAIN_CONTROLS, centre  # noqa: E402
from mirufeza_e2e.program import DISPLAY, MAIN, SETTINGS, start  # noqa: E402

WORDS = ["ありがとう", "Hello", "ミルフェザ"]
BACKGROUND, WORD_COLOR = 0xE6FAFF, 0x0000C0  # colour values as the settings file holds them (BGR)


def main():
    program, picture = sys.argv[1], os.path.abspath(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="mirufeza-screenshot.")
    process = None
    try:
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
            entries = [f"[iroH]\r\n1={BACKGROUND}", f"[iroM]\r\n1={WORD_COLOR}", "[iroJ]\r\n1=0",
                       "[moji]\r\n" + "".join(f"{i}={w}\r\n" for i, w in enumerate(WORDS, 1)) + "4=" + "　" * 18,
                       "[jun]\r\n1=1"]
            f.write(("\r\n".join(entries) + "\r\n").encode("cp932"))
        x11.run("xsetroot", "-solid", "#5d6f86")
        process = start(folder, private_home=False)
        main_window = x11.window(MAIN, process.pid)
        x11.click(main_window, centre(MAIN_CONTROLS["Button1"]))  # スロー
        display = x11.window(DISPLAY, process.pid)
        x11.restore(main_window)
        x11.click(main_window, centre(MAIN_CONTROLS["Button4"]))  # 設定
        settings_window = x11.window(SETTINGS, process.pid)
        for wid, x, y in ((main_window, 16, 16), (display, 16, 220), (settings_window, 500, 16)):
            x11.run("xdotool", "windowmove", "--sync", wid, str(x), str(y))
        x11.run("xdotool", "windowactivate", "--sync", settings_window)
        time.sleep(1.3)  # the next tick draws a word over the moved window
        subprocess.run(["import", "-window", "root", picture], check=True)
        x11.restore(main_window)
        x11.click(main_window, centre(MAIN_CONTROLS["Button3"]))  # 終了
        process.wait(timeout=5)
    finally:
        if process and process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
