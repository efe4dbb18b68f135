#!/usr/bin/env python3
"""The program on Wayland, under a private headless Weston (no X server; run inside
dbus-run-session): the main window appears, Slow draws the words of the settings file in turn, and
Quit ends the program with exit code 0. Weston's headless output has no input devices and xdotool
works only on X, so the buttons are pressed through their accessibility actions (AT-SPI), as a
screen reader presses them; the pixels come from weston-screenshooter.
Usage: wayland_e2e.py <path of the built mirufeza>"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_session as at  # noqa: E402
import program_e2e as x11  # noqa: E402

check = x11.check
WHITE, RED, BLUE = 16777215, 255, 16711680
FACE = (240, 240, 240)  # the main window's face
SOCKET = "mirufeza-e2e"


def screenshot(folder, environment):
    """The whole output as (width, height, RGB bytes)."""
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    subprocess.run(["weston-screenshooter"], cwd=folder, env=environment, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shots = os.listdir(folder)
    if not shots:
        return None
    data = subprocess.run(["convert", os.path.join(folder, shots[0]), "-depth", "8", "ppm:-"],
                          capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return int(header.group(1)), int(header.group(2)), data[header.end():]


def start_weston(runtime, config=None):
    """A headless Weston on its own socket in the runtime folder (mode 700), with an optional
    weston.ini; returns the environment that reaches it, with no X display in it, and the process."""
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET)
    command = ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", f"--socket={SOCKET}",
               "--width=1280", "--height=800", "--idle-time=0"]
    if config:
        command.append(f"--config={config}")
    weston = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return environment, weston


def weston_is_up(runtime):
    if at.wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 10) is None:
        return False
    time.sleep(0.5)
    return True


def program_environment(environment):
    """What the program needs to run on that Weston."""
    return dict(QT_QPA_PLATFORM="wayland", **{k: environment[k] for k in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY")})


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()


def main():
    work = tempfile.mkdtemp(prefix="mirufeza-wayland.")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    shots = os.path.join(work, "shots")
    os.mkdir(shots)
    folder = os.path.join(work, "program")
    os.makedirs(os.path.join(folder, "s"))
    shutil.copy2(sys.argv[1], os.path.join(folder, "mirufeza"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
                "[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n[jun]\r\n1=3\r\n".encode())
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
            face = at.wait_for(lambda: len(x11.pixels_of(screenshot(shots, environment), FACE)), 5)
            check((face or 0) > 321 * 121 // 2, f"the main window is on the output ({face} face pixels)")

            at.press(at.control(main_window, "スロー"))
            check(at.frame(process.pid, "サブリミナル実行中") is not None, "Slow brings up the display window")
            counts = []
            for _ in range(10):
                at.spin(0.35)
                shot = screenshot(shots, environment)
                counts.append(len(x11.pixels_of(shot, (255, 0, 0))) if shot else 0)
            distinct = []
            for c in counts:
                if c and all(abs(c - d) > max(20, d // 50) for d in distinct):
                    distinct.append(c)
            check(len(distinct) >= 2, f"Slow draws the words in turn in red (red pixels seen {counts})")

            at.press(at.control(main_window, "終了"))
            try:
                code = process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 0, f"Quit ends the program with exit code 0 ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        stop(weston)
        shutil.rmtree(work, ignore_errors=True)
    return x11.outcome()


if __name__ == "__main__":
    sys.exit(main())
