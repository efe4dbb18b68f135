#!/usr/bin/env python3
"""Every frame of a headless sway (wlroots) output while the program runs Fast, copied as it is
shown (wlr-screencopy): no frame may show the display window without its picture, that is its
place on the output in sway's own grey (the colour sway clears the output with) while the window
is up: neither at a press of Slow or Fast while the window is up, each of which closes and shows
it, nor later in Fast. The program is pressed
through AT-SPI (run inside dbus-run-session).

Usage: sway_frames_e2e.py [--rate HZ] [--seconds S] [--switches N] [--layout tiled|floating] [--report]
                          <path of mirufeza>
A run starts sway and the program, presses Slow, and while the frames are copied Slow again as
often as asked and then Fast. With --report it prints the frames
copied, the frames with the window and those without its picture, and fails on nothing
(scripts/sway-empty-frames runs it again and again)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from gi.repository import GLib

from mirufeza_e2e import atspi as at, screencopy, sway
from mirufeza_e2e.checks import check, outcome

DISPLAY_TITLE = sway.DISPLAY_TITLE
# The main window floats away from the display window, which sway tiles or floats at a place of its
# own.
PLACES = (f'for_window [title="^{DISPLAY_TITLE}$"] floating enable, move position 300 400',
          'for_window [title="^ノルヴァン"] floating enable, move position 20 20')
SWAY_GREY = bytes((63, 63, 63))  # B, G, R
# The part of the output kept of each frame: all of it.
WATCHED = (0, 0, 1024, 768)


def press(window, name):
    """Presses a button of the main window, asking again when the answer does not come in time."""
    for _ in range(10):
        try:
            at.press(at.control(window, name))
            return True
        except (GLib.Error, AttributeError):  # a timed-out answer, or a child not answered
            at.spin(0.3)
    return False


class Recorder:
    """Keeps the watched part of every copied frame."""

    def __init__(self):
        self.crops = []

    def look(self, width, height, stride, pixels):
        x0, y0, x1, y1 = WATCHED
        self.crops.append(b"".join(bytes(pixels[y * stride + x0 * 4:y * stride + x1 * 4])
                                   for y in range(y0, min(y1, height))))


def grey_share(crop, area):
    """The share of the area's pixels (output coordinates, every second one) in sway's grey."""
    x0, y0, x1, y1 = area
    row = (WATCHED[2] - WATCHED[0]) * 4
    grey = total = 0
    for y in range(y0, y1, 2):
        line = crop[(y - WATCHED[1]) * row:(y - WATCHED[1] + 1) * row]
        for x in range(x0, x1, 2):
            offset = (x - WATCHED[0]) * 4
            total += 1
            grey += line[offset:offset + 3] == SWAY_GREY
    return grey / total if total else 0.0


def run_once(program, work, rate, seconds, tiled, switches):
    """One run: returns (frames copied, [frame numbers without the window's picture], frames
    with the window), or None if something did not come up."""
    folder = os.path.join(work, "program")
    sway.write_settings(folder)
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    runtime = os.path.join(work, "sway")
    socket, compositor = sway.start_sway(runtime, rate, PLACES[1:] if tiled else PLACES)
    process = None
    recorder = Recorder()
    pressed = []
    try:
        if not socket:
            print("sway did not come up", file=sys.stderr)
            return None
        with at.AccessibilityBus():
            environment = sway.program_environment(socket, os.path.join(work, "runtime"))
            process = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/",
                                       env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **environment))
            main_window = at.frame(process.pid, "ノルヴァン+α", 15)
            if main_window is None:
                print("the main window is not on the accessibility bus", file=sys.stderr)
                return None
            # From Slow to Fast, as a user would switch: the display window is up already.
            at.press(at.control(main_window, "スロー"))
            at.spin(1.5)
            frames = screencopy.Frames(socket)
            copied = {}
            copier = threading.Thread(target=lambda: copied.update(
                result=frames.run(seconds, recorder.look)))
            copier.start()
            at.spin(0.5)
            # Slow again and then Fast: each press closes and shows the display window. (While
            # Fast ticks, the program's accessibility answers are not to be relied on.)
            for name in ["スロー"] * (switches - 1) + ["ファスト"]:
                pressed.append(press(main_window, name))
                at.spin(1.0)
            node = at.wait_for(lambda: sway.window_node(runtime), 5)
            copier.join()
            frames.close()
            if not all(pressed):
                print(f"buttons pressed: {pressed}", file=sys.stderr)
                return None
            if not node or "result" not in copied:
                print(f"display window in sway's tree: {bool(node)}, frames copied: {'result' in copied}",
                      file=sys.stderr)
                return None
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        sway.stop(compositor)
    outer = (node["rect"]["x"], node["rect"]["y"],
             node["rect"]["x"] + node["rect"]["width"], node["rect"]["y"] + node["rect"]["height"])
    window = (outer[0] + node["window_rect"]["x"], outer[1] + node["window_rect"]["y"])
    window += (window[0] + node["window_rect"]["width"], window[1] + node["window_rect"]["height"])
    # The inner part of the window, clear of any frame drawn inside it: never sway's grey while
    # the window shows itself.
    inner = (window[0] + 16, window[1] + 30, window[2] - 16, window[3] - 12)
    empty, shown, seen = [], 0, False
    for number, crop in enumerate(recorder.crops):
        whole_outer_grey = grey_share(crop, outer) > 0.98
        inner_grey = grey_share(crop, inner) > 0.5
        if not inner_grey:
            seen, shown = True, shown + 1
        elif seen or not whole_outer_grey:
            # Taken off the screen after it was up, or framed by sway without its picture.
            empty.append(number)
    return len(recorder.crops), empty, shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=144)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--switches", type=int, default=3,
                        help="presses while the window is up: Slow, then Fast as the last")
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--layout", choices=("tiled", "floating"), default="tiled",
                        help="sway tiles the display window (its own way) or floats it at a place of its own")
    parser.add_argument("program")
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="mirufeza-sway-frames.")
    try:
        result = run_once(arguments.program, work, arguments.rate, arguments.seconds,
                          arguments.layout == "tiled", arguments.switches)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if arguments.report:
        if result is None:
            print(f"{arguments.layout}, {arguments.rate} Hz: did not come up")
        else:
            copied, empty, shown = result
            print(f"{arguments.layout}, {arguments.rate} Hz: {copied} frames copied, {shown} with the window, "
                  f"{len(empty)} without its picture {empty}")
        return 0
    check(result is not None, "sway is up, the program runs Fast and every frame is copied")
    if result:
        copied, empty, shown = result
        check(shown >= 5, f"the frames show the display window ({shown} of {copied})")
        check(not empty, f"no frame shows the display window's place empty (frames {empty} of {copied})")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
