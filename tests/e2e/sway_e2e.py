#!/usr/bin/env python3
"""The display window under a second compositor: a private headless sway (wlroots) at 144 Hz, the
program pressed through AT-SPI (run inside dbus-run-session) and its own Wayland record
(WAYLAND_DEBUG=client) kept.

- Slow: every still picture of the output (grim) shows the whole client area in the window's
  colour, beside the word: a drawing leaves the rest of the window as it was.
- Fast: still pictures during the blanks show the same; in the program's record sway answered
  every word's commit with a frame of its own.

Usage: sway_e2e.py [--rate HZ] [--seconds S] [--report [--compositor sway|mutter]] <path of mirufeza>
With --report it runs only Fast, under sway or a headless mutter, and prints, per word, the refresh
periods and ms it stayed on screen and the delay from the word's frame to the blank's commit, and
fails on nothing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from mirufeza_e2e import atspi as at, mutter, sway, trace
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.pixels import pixels_of

DISPLAY_TITLE = sway.DISPLAY_TITLE
# Both windows float side by side: sway would tile the display window and float the main window over it.
PLACES = (f'for_window [title="^{DISPLAY_TITLE}$"] floating enable, move position 40 300',
          'for_window [title="^ノルヴァン"] floating enable, move position 40 20')


def client_area(runtime):
    """The display window's client area on the output, (x0, y0, x1, y1), from sway's own tree."""
    node = sway.window_node(runtime)
    if not node:
        return None
    x, y = node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"]
    return x, y, x + node["window_rect"]["width"], y + node["window_rect"]["height"]


def drawn_client_area(socket, window):
    """The client area inside the window's surface: the part in the window's colour or the words'
    colour (the whole surface where sway frames the window, as it does here; inside the frame
    where the program draws one)."""
    shot = sway.screenshot(socket)
    if not shot or not window:
        return window
    x0, y0, x1, y1 = window
    xs, ys = [], []
    for y in range(y0, y1):
        row = pixels_of(shot, (0, 255, 0), (x0, y, x1, y + 1)) + pixels_of(shot, (255, 0, 0), (x0, y, x1, y + 1))
        if row:
            xs += [min(row), max(row)]
            ys.append(y)
    return (min(xs), ys[0], max(xs) + 1, ys[-1] + 1) if ys else window


def window_colour_share(socket, area):
    """How much of the client area shows the window's colour (the word's pixels aside)."""
    shot = sway.screenshot(socket)
    if not shot or not area:
        return 0.0, 0
    x0, y0, x1, y1 = area
    lime = len(pixels_of(shot, (0, 255, 0), area))
    red = len(pixels_of(shot, (255, 0, 0), area))
    return (lime + red) / ((x1 - x0) * (y1 - y0)), red


def run(program, work, rate, seconds, slow, compositor="sway"):
    """Runs the program under sway; returns the shares of the window's colour seen in Slow and in
    Fast, and the program's Wayland record."""
    folder = os.path.join(work, "program")
    sway.write_settings(folder)
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    runtime = os.path.join(work, compositor)
    if compositor == "mutter":  # for --report only: no pictures there
        socket, compositor = mutter.start_mutter(runtime, rate)
    else:
        socket, compositor = sway.start_sway(runtime, rate, PLACES)
    record = os.path.join(work, "wayland.txt")
    process = None
    seen = {"Slow": [], "Fast": []}
    fast_from = 0
    try:
        if not socket:
            return seen, "", 0, False
        with at.AccessibilityBus(), open(record, "w") as err:
            environment = sway.program_environment(socket, os.path.join(work, "runtime"))
            process = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", stderr=err,
                                       env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                                WAYLAND_DEBUG="client", **environment))
            main_window = at.frame(process.pid, "ノルヴァン+α", 15)
            if main_window is None:
                return seen, "", 0, False
            for mode, name, shots in (("Slow", "スロー", 8 if slow else 0), ("Fast", "ファスト", 0)):
                if mode == "Slow" and not slow:
                    continue
                if mode == "Fast":
                    err.flush()
                    fast_from = os.path.getsize(record)
                at.press(at.control(main_window, name))
                if at.frame(process.pid, DISPLAY_TITLE) is None:
                    return seen, "", 0, False
                area = drawn_client_area(socket, at.wait_for(lambda: client_area(runtime), 5)) if slow else None
                for _ in range(shots):
                    at.spin(0.25)
                    seen[mode].append(window_colour_share(socket, area))
            if slow:  # pictures in Fast: nearly all of them fall in a blank's second
                for _ in range(8):
                    at.spin(0.3)
                    seen["Fast"].append(window_colour_share(socket, area))
                # The pictures take about as long as two fast ticks: one more tick's time, so
                # that the second fast word is in the record however quick the pictures were.
                at.spin(1.2)
            else:
                at.spin(seconds)
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        sway.stop(compositor)
    with open(record, "rb") as f:
        data = f.read()
    # Where Fast was pressed, in characters of the text.
    return seen, data.decode(errors="replace"), len(data[:fast_from].decode(errors="replace")), True


def word_figures(record, since, rate):
    """Per fast word: refresh periods on screen, ms from its frame's answer to the blank's commit, and
    ms on screen. (A headless sway whose output was idle shows a commit at once, off any grid of
    refreshes: the ms tell more than the periods.)"""
    period = 1000.0 / rate
    figures = []
    for word, blank in trace.flashes(trace.commits(record, DISPLAY_TITLE, since)):
        if word.shown is None or blank.shown is None:
            figures.append((None, None, None))
            continue
        on_screen = blank.shown - word.shown
        figures.append((round(on_screen / period), blank.sent - word.shown_received, on_screen))
    return figures


def report(figures, rate, compositor):
    periods = [p for p, _, _ in figures if p is not None]
    delays = sorted(d for _, d, _ in figures if d is not None)
    on_screen = sorted(t for _, _, t in figures if t is not None)
    counts = {n: sum(1 for p in periods if min(p, 3) == n) for n in range(4)}
    print(f"{compositor} {rate} Hz: {len(figures)} flashes, {len(figures) - len(periods)} without an answer")
    print(f"  refresh periods on screen per word: 0: {counts[0]}  1: {counts[1]}  2: {counts[2]}  "
          f"more: {counts[3]}")
    if on_screen:
        print(f"  word on screen, from its frame to the blank's (ms): min {on_screen[0]}  "
              f"median {on_screen[len(on_screen) // 2]}  max {on_screen[-1]}")
    if delays:
        print(f"  word's frame to blank's commit (ms): min {delays[0]:.2f}  median {delays[len(delays) // 2]:.2f}"
              f"  max {delays[-1]:.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=144)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--compositor", choices=("sway", "mutter"), default="sway", help="with --report")
    parser.add_argument("program")
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="mirufeza-sway.")
    try:
        seen, record, since, ran = run(arguments.program, work, arguments.rate, arguments.seconds, not arguments.report,
                                       arguments.compositor if arguments.report else "sway")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    figures = word_figures(record, since, arguments.rate)
    if arguments.report:
        report(figures, arguments.rate, arguments.compositor)
        return 0 if ran else 1
    check(ran, "sway is up and Slow and Fast bring up the display window")
    for mode in ("Slow", "Fast"):
        shares = [round(share, 3) for share, _ in seen[mode]]
        check(shares and min(shares) > 0.97,
              f"{mode}: every picture shows the whole client area in the window's colour ({shares})")
    check(any(red for _, red in seen["Slow"]), "Slow: the words are seen")
    check(len(figures) >= 2, f"the program's record holds the fast words ({len(figures)})")
    # The refresh periods themselves depend on the machine's load: scripts/wayland-flash-timing.
    check(all(p is not None for p, _, _ in figures),
          f"sway showed every fast word in a frame of its own (ms on screen {[t for _, _, t in figures]})")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
