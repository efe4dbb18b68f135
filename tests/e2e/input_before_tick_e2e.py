#!/usr/bin/env python3
"""A click on スロー during the pause of a fast tick is handled when that tick returns, before any
further tick: after the click the fast tick in progress stores its position, and the next position
comes from the slow tick. Under the private X session of xvfb-session.sh, the click falls at many
points of the pause, each in a trial of its own (ファスト, wait for a fast tick, click スロー).

The stored positions tell the ticks apart by their write times: a fast tick writes the new file
before its pause and renames it over s/ss.dat after the flash, a second later, while a slow tick
writes and renames at once. So a new s/ss.dat whose modification time is half a second or more
older than the moment it appeared comes from a fast tick.

Usage: input_before_tick_e2e.py [--offsets MS,MS,...] <path of the built mirufeza>
Prints each trial: the click's moment in the pause, when the tick in progress stored its position
(after the click), and the fast ticks that stored one after the click."""
import argparse
import os
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, centre
from mirufeza_e2e.program import BLUE, FAST_AGE, MAIN, RED, WHITE, PositionWrites, quit_program, start
from mirufeza_e2e.x11 import client_origin, press, restore, run, window

# Points of the one-second pause, in ms after the previous tick stored its position (the next fast
# tick starts right then: each fast tick outlasts the 600 ms interval).
OFFSETS = (100, 300, 500, 600, 700, 800, 900)


def trial(main_window, writes, offset_ms):
    """One click on スロー, offset_ms after a fast tick stored its position. Returns the click's
    moment after that write, the moment the tick in progress stored its position after the click
    (None if it stored before), and the writes of fast ticks after the click, in seconds."""
    press(main_window, centre(MAIN_CONTROLS["Button2"]))  # ファスト
    restore(main_window)  # back in front for the click, while the fast ticks go on
    x, y, _, _ = client_origin(main_window)
    bx, by = centre(MAIN_CONTROLS["Button1"])  # スロー
    begun = time.monotonic()
    fast = wait_for(lambda: [w for w in writes.after(begun) if w[1] >= FAST_AGE], 5)
    if not fast:
        return None
    pause_start = fast[0][0]
    time.sleep(max(0.0, pause_start + offset_ms / 1000 - time.monotonic()))
    clicked = time.monotonic()
    run("xdotool", "mousemove", str(x + bx), str(y + by), "click", "1")
    # The slow tick's write ends the trial: every fast tick comes before it.
    wait_for(lambda: [w for w in writes.after(clicked) if w[1] < FAST_AGE], 5)
    after = writes.after(clicked)
    slow = [w for w in after if w[1] < FAST_AGE]
    fast_after = [w for w in after if w[1] >= FAST_AGE and (not slow or w[0] < slow[0][0])]
    in_progress = fast_after[0][0] - clicked if fast_after else None
    return clicked - pause_start, in_progress, [w[0] - clicked for w in fast_after], bool(slow)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--offsets", default=",".join(str(o) for o in OFFSETS))
    parser.add_argument("program")
    args = parser.parse_args()
    offsets = [int(o) for o in args.offsets.split(",")]
    folder = tempfile.mkdtemp(prefix="mirufeza-input.")
    writes = None
    try:
        shutil.copy2(args.program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        path = os.path.join(folder, "s", "ss.dat")
        with open(path, "wb") as f:
            f.write(b"[moji]\r\n1=Apple\r\n2=Pear\r\n3=Plum\r\n4=" + "　".encode("cp932") * 18
                    + f"\r\n[jun]\r\n1=3\r\n[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
                    .encode())
        writes = PositionWrites(path)
        process = start(folder)
        main_window = window(MAIN, process.pid)
        check(main_window is not None, "the main window comes up")
        extra = 0
        for offset in offsets:
            result = trial(main_window, writes, offset)
            check(result is not None, f"the fast ticks run (click planned {offset} ms into the pause)")
            if result is None:
                continue
            at, in_progress, fast_after, slowed = result
            ends = f"{in_progress * 1000:.0f} ms after the click" if in_progress is not None else "before it"
            print(f"     click {at * 1000:4.0f} ms into the pause; the tick in progress stored {ends}; "
                  f"fast writes after the click at {[round(t * 1000) for t in fast_after]} ms", flush=True)
            check(slowed, f"the click {at * 1000:.0f} ms into the pause starts the slow ticks")
            extra += len(fast_after) > 1
            check(len(fast_after) <= 1,
                  f"no fast tick runs after the one in progress (click {at * 1000:.0f} ms into the pause)")
        print(f"     {extra} of {len(offsets)} clicks were followed by another fast tick", flush=True)
        quit_program(process, main_window, "Quit ends the program with exit code 0")
    finally:
        if writes:
            writes.stop()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
