#!/usr/bin/env python3
"""Every frame of a headless sway (wlroots) output while the program runs Fast, copied as it is
shown (wlr-screencopy), sway with its default frames:
- no frame may show the display window without its picture, that is its place on the output in
  sway's own grey (the colour sway clears the output with) while the window is up: neither at a
  press of Slow or Fast while the window is up, each of which closes and shows it, nor later in
  Fast;
- the display window wears one frame: sway draws its title bar (sway frames a window even when it
  asks to draw its own), so no frame shows a title bar drawn inside the window's surface;
- every fast word reaches the screen in exactly one frame: after Fast a word flashes with every
  tick, the first ones included, each in one frame and covered at once.
The program is pressed through AT-SPI (run inside dbus-run-session).

Usage: sway_frames_e2e.py [--rate HZ] [--seconds S] [--switches N] [--layout tiled|floating] [--report]
                          <path of mirufeza>
A run starts sway and the program, presses Slow, and while the frames are copied Slow again as
often as asked and then Fast. With --report it prints the frames copied, the frames with the
window and those without its picture, those with a title bar inside the window, and the fast
words with the frames each was in, and fails on nothing (scripts/sway-empty-frames runs it again
and again)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from gi.repository import GLib

from mirufeza_e2e import atspi as at, screencopy, sway
from mirufeza_e2e.checks import check, outcome

DISPLAY_TITLE = sway.DISPLAY_TITLE
# The main window floats away from the display window, which sway tiles or floats at a place of its
# own; it floats over the tiled display window's lower right, clear of the words at its top left.
PLACES = (f'for_window [title="^{DISPLAY_TITLE}$"] floating enable, move position 300 400',
          'for_window [title="^ノルヴァン"] floating enable, move position 600 540')
SWAY_GREY = bytes((63, 63, 63))  # B, G, R
WORD_RED = bytes((0, 0, 255))  # B, G, R: the words' colour in the settings file
# A fast word is covered by the next tick's blank at once; a slow word stands for a second.
FAST_WORD_SECONDS = 0.4
# Ticks come a second apart (the blank's second; the tick itself takes a few ms more); the first
# one after Fast 0.6 s after the press, held up to a second more by the wait for the window shown.
TICK_GAP_SECONDS = 1.6
FIRST_WORD_SECONDS = 3.2
# The copier asks for the next frame a few ms after the last; later than this, it may have missed one.
UNWATCHED_SECONDS = 0.05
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
    """Keeps the watched part of every copied frame, when sway showed it, and the spans in which
    the copier did not watch (it asked for the next copy late: a loaded machine)."""

    def __init__(self):
        self.crops = []
        self.times = []
        self.unwatched = []

    def look(self, width, height, stride, pixels, shown, asked):
        if self.times and asked - self.times[-1] > UNWATCHED_SECONDS:
            self.unwatched.append((self.times[-1], asked))
        self.times.append(shown)
        x0, y0, x1, y1 = WATCHED
        self.crops.append(b"".join(bytes(pixels[y * stride + x0 * 4:y * stride + x1 * 4])
                                   for y in range(y0, min(y1, height))))


def rows(crop, area):
    """The area's rows of a crop (output coordinates), each as bytes B, G, R, X per pixel."""
    x0, y0, x1, y1 = area
    row = (WATCHED[2] - WATCHED[0]) * 4
    for y in range(y0, y1):
        yield crop[(y - WATCHED[1]) * row + (x0 - WATCHED[0]) * 4:(y - WATCHED[1]) * row + (x1 - WATCHED[0]) * 4]


def word_pixels(crop, area):
    """How many pixels of the area are in the words' red (XRGB words, X either way)."""
    count = 0
    for line in rows(crop, area):
        values = memoryview(line).cast("I").tolist()
        count += values.count(0x00FF0000) + values.count(0xFFFF0000)
    return count


def title_bar_share(crop, area):
    """The share of the area's pixels (every second one) in the light greys of a drawn title bar:
    neither the window's colours, nor the words', nor sway's own grey is a light grey."""
    grey = total = 0
    for number, line in enumerate(rows(crop, area)):
        if number % 2:
            continue
        for i in range(0, len(line), 8):
            b, g, r = line[i], line[i + 1], line[i + 2]
            total += 1
            grey += 150 <= r <= 250 and abs(r - g) <= 12 and abs(g - b) <= 12
    return grey / total if total else 0.0


def fast_words(times, words, fast_from):
    """The words flashed after Fast: (the time of their first frame, the frames they were in), a
    word being the frames in a row with the words' red that are covered within FAST_WORD_SECONDS."""
    flashes, start = [], None
    for number, (when, red) in enumerate(zip(times, words)):
        if red and start is None:
            start = number
        elif not red and start is not None:
            if times[start] >= fast_from and when - times[start] < FAST_WORD_SECONDS:
                flashes.append((times[start], number - start))
            start = None
    return flashes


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
    with the window, sway's border of the window, [frame numbers with a title bar inside the
    window], [(seconds after Fast, frames) of each fast word], seconds copied after Fast), or None
    if something did not come up."""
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
                fast_from = time.monotonic()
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
    # A title bar drawn inside the window is some 37 rows of light grey across its top.
    top = (window[0], window[1], window[2], min(window[3], window[1] + 40))
    titled = [number for number, crop in enumerate(recorder.crops) if title_bar_share(crop, top) > 0.25]
    words = [word_pixels(crop, window) for crop in recorder.crops]
    flashes = [(round(when - fast_from, 2), frames) for when, frames in fast_words(recorder.times, words, fast_from)]
    copied_after_fast = recorder.times[-1] - fast_from if recorder.times else 0.0
    unwatched = [(round(a - fast_from, 2), round(b - fast_from, 2)) for a, b in recorder.unwatched]
    empty, shown, seen = [], 0, False
    for number, crop in enumerate(recorder.crops):
        whole_outer_grey = grey_share(crop, outer) > 0.98
        inner_grey = grey_share(crop, inner) > 0.5
        if not inner_grey:
            seen, shown = True, shown + 1
        elif seen or not whole_outer_grey:
            # Taken off the screen after it was up, or framed by sway without its picture.
            empty.append(number)
    return len(recorder.crops), empty, shown, node.get("border"), titled, flashes, (copied_after_fast, unwatched)


def word_rhythm_faults(flashes, copying):
    """What a user would miss of the fast words: the first one late, a tick's word missing (two
    words further apart than a tick), or none in the last tick's time; and the stretches the copier
    did not watch, where such a gap tells nothing of the program. Returns (faults, unwatched gaps)."""
    copied_after_fast, unwatched = copying
    times = [when for when, _ in flashes]
    gaps = []
    if not times or times[0] > FIRST_WORD_SECONDS:
        gaps.append((0.0, times[0] if times else copied_after_fast, f"no word within {FIRST_WORD_SECONDS} s of Fast"))
    gaps += [(a, b, f"no word between {a} s and {b} s") for a, b in zip(times, times[1:]) if b - a > TICK_GAP_SECONDS]
    if times and copied_after_fast - times[-1] > TICK_GAP_SECONDS:
        gaps.append((times[-1], copied_after_fast,
                     f"no word after {times[-1]} s (copied until {copied_after_fast:.2f} s)"))
    faults, blind = [], []
    for start, end, what in gaps:
        missed = [(a, b) for a, b in unwatched if a < end and b > start]
        if missed:
            blind.append(f"{what}, but the copier did not watch {missed}")
        else:
            faults.append(what)
    return faults, blind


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
            copied, empty, shown, border, titled, flashes, copying = result
            faults, blind = word_rhythm_faults(flashes, copying)
            print(f"{arguments.layout}, {arguments.rate} Hz: {copied} frames copied, {shown} with the window, "
                  f"{len(empty)} without its picture {empty}, sway's border {border}, {len(titled)} with a title "
                  f"bar inside the window; fast words (s after Fast, frames): {flashes}, "
                  f"{faults or 'none missing'}{'; ' + '; '.join(blind) if blind else ''}")
        return 0
    check(result is not None, "sway is up, the program runs Fast and every frame is copied")
    if result:
        copied, empty, shown, border, titled, flashes, copying = result
        check(shown >= 5, f"the frames show the display window ({shown} of {copied})")
        check(not empty, f"no frame shows the display window's place empty (frames {empty} of {copied})")
        check(border == "normal" and not titled,
              f"one frame: sway's title bar (border {border}) and none drawn inside the window "
              f"(frames {titled} of {copied})")
        faults, blind = word_rhythm_faults(flashes, copying)
        for note in blind:  # the machine was too busy for the copier: not the program's fault
            print(f"note {note}")
        check(len(flashes) >= 3 and not faults,
              f"a fast word with every tick after Fast ({len(flashes)} words at {[w for w, _ in flashes]} s; "
              f"{faults or 'none missing'})")
        check(flashes and all(frames == 1 for _, frames in flashes),
              f"every fast word in exactly one frame (frames per word {[f for _, f in flashes]})")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
