#!/usr/bin/env python3
"""Fast on Wayland, counted by the compositor: under a private headless Weston the program runs in
Fast, and Weston's own records say how many of its output frames carried each word and each blank
before the pause. Every flash must reach at least one frame. Run inside dbus-run-session (the
button is pressed over AT-SPI, as wayland_e2e does).

Weston runs with --debug and weston-debug subscribes to the "timeline" and "proto" scopes on one
descriptor, so their records come in Weston's own order: each commit of the display window's
surface ("core_commit_damage", the surface named by its title in a "weston_surface" line) and each
output repaint ("core_repaint_begin"). A drawing's frames are the repaints that begin after its
commit and before the next commit of that surface. The blank before the pause is the last commit
before a pause of 0.8 s or more (the word comes a second after the blank is drawn; the compositor
may see the blank a little late), the word the first commit after it. The window's first paint,
before the first tick, is no blank.

Then Weston is stopped (SIGSTOP) for a few seconds: a compositor that answers nothing must not stop
the ticks, which give up waiting for its word after a few refreshes; the cycle position in the
settings file goes on advancing. (Qt itself stops drawing once all its buffers wait for the
compositor, two ticks or so later.)

Usage: wayland_flash_e2e.py [--seconds S] [--repaint-window MS] [--report] <path of mirufeza>
With --report it prints the distributions and fails on nothing (scripts/wayland-flash-frames)."""
import argparse
import collections
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from mirufeza_e2e import atspi as at, wayland
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.program import BLUE, RED, WHITE
DISPLAY_TITLE = "サブリミナル実行中"
BLANK = "　" * 18  # the blank slot as the settings window stores it: it covers the whole word
PAUSE_SECONDS = 0.8


def write_settings(folder):
    os.makedirs(os.path.join(folder, "s"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
                f"[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n4={BLANK}\r\n[jun]\r\n1=3\r\n".encode("cp932"))


def cycle_position(folder):
    with open(os.path.join(folder, "s", "ss.dat"), "rb") as f:
        found = re.search(rb"\[jun\]\r\n1=([^\r\n]*)", f.read())
    return found.group(1) if found else None


def advances_while_stopped(weston, folder, seconds):
    """How often the program stored a new cycle position while Weston was stopped."""
    advances = 0
    last = cycle_position(folder)
    weston.send_signal(signal.SIGSTOP)
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(0.05)
            position = cycle_position(folder)
            advances += position != last
            last = position
    finally:
        weston.send_signal(signal.SIGCONT)
    return advances


def record_fast(program, seconds, repaint_window, work, stop_seconds=0):
    """Runs the program in Fast for that long, then with Weston stopped for stop_seconds; returns
    Weston's records up to the stop, whether the program ran, and how often it stored a new cycle
    position while Weston was stopped."""
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    folder = os.path.join(work, "program")
    write_settings(folder)
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    config = None
    if repaint_window is not None:
        config = os.path.join(work, "weston.ini")
        with open(config, "w") as f:
            f.write(f"[core]\nrepaint-window={repaint_window}\n")
    records = os.path.join(work, "records.txt")
    environment, weston = wayland.start_weston(runtime, config)
    process = watcher = None
    ran = False
    advances = None
    counted = None
    try:
        if not wayland.weston_is_up(runtime):
            return "", False, None
        with open(records, "w") as out:
            watcher = subprocess.Popen(["weston-debug", "timeline", "proto"], env=environment, stdout=out,
                                       stderr=subprocess.DEVNULL)
        with at.AccessibilityBus():
            process = at.start(folder, **wayland.program_environment(environment))
            main_window = at.frame(process.pid, "ノルヴァン+α", 15)
            fast = at.control(main_window, "ファスト") if main_window else None
            if fast is not None:
                at.press(fast)
                ran = at.frame(process.pid, DISPLAY_TITLE) is not None
                at.spin(seconds)
                counted = os.path.getsize(records)  # Weston writes its records into the file itself
                if ran and stop_seconds:
                    advances = advances_while_stopped(weston, folder, stop_seconds)
    finally:
        for started in (process, watcher):
            if started and started.poll() is None:
                started.kill()
                started.wait()
        wayland.stop(weston)
    with open(records, "rb") as f:
        return f.read(counted).decode("utf-8", errors="replace"), ran, advances


def commits_and_repaints(records):
    """The display window's commits and the output's repaints, as ("commit"|"repaint", seconds)."""
    surface = None
    events = []
    for line in records.splitlines():
        if not line.startswith("{"):
            continue
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if record.get("type") == "weston_surface" and f"'{DISPLAY_TITLE}'" in (record.get("desc") or ""):
            surface = record["id"]
        elif "T" in record:
            when = record["T"][0] + record["T"][1] / 1e9
            if record.get("N") == "core_commit_damage" and surface is not None and record.get("ws") == surface:
                events.append(("commit", when))
            elif record.get("N") == "core_repaint_begin":
                events.append(("repaint", when))
    return events


def flash_frames(records):
    """Frames that carried each word and each blank before the pause, and how long each word stood
    on the surface (from its commit to the next), in milliseconds."""
    events = commits_and_repaints(records)
    commits = [i for i, (kind, _) in enumerate(events) if kind == "commit"]

    def frames_after(index):
        count = 0
        for kind, _ in events[index + 1:]:
            if kind == "commit":
                return count, True
            count += 1
        return count, False  # nothing replaced it before the records ended

    words, blanks, stood = [], [], []
    for before, after in zip(commits, commits[1:]):
        if before == commits[0] or events[after][1] - events[before][1] < PAUSE_SECONDS:
            continue
        blank, _ = frames_after(before)
        word, replaced = frames_after(after)
        if not replaced:
            break  # the last word may still be on the screen
        blanks.append(blank)
        words.append(word)
        following = next(i for i in commits if i > after)
        stood.append((events[following][1] - events[after][1]) * 1000)
    return words, blanks, stood


def distribution(frames):
    counts = collections.Counter(min(f, 3) for f in frames)
    return "  ".join(f"{label}: {counts.get(n, 0)}" for n, label in ((0, "0"), (1, "1"), (2, "2"), (3, "more")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--repaint-window", type=int)
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--stop-seconds", type=float, default=0.0)
    parser.add_argument("program")
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="mirufeza-wayland-flash.")
    try:
        records, ran, advances = record_fast(arguments.program, arguments.seconds, arguments.repaint_window,
                                             work, 0 if arguments.report else arguments.stop_seconds)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    words, blanks, stood = flash_frames(records)
    window = arguments.repaint_window if arguments.repaint_window is not None else "default"
    if arguments.report:
        print(f"repaint-window {window}: {len(words)} flashes")
        print(f"  frames per word:  {distribution(words)}")
        print(f"  frames per blank: {distribution(blanks)}")
        if stood:
            stood.sort()
            print(f"  word on the surface (ms): min {stood[0]:.1f}  median {stood[len(stood) // 2]:.1f}"
                  f"  max {stood[-1]:.1f}")
        return 0 if ran else 1
    check(ran, "Fast brings up the display window")
    check(len(words) >= 3, f"Weston saw the fast ticks' words ({len(words)} flashes)")
    check(all(words), f"every word reaches at least one output frame (frames per word {words})")
    check(all(blanks), f"every blank before the pause reaches an output frame (frames per blank {blanks})")
    if arguments.stop_seconds:
        check((advances or 0) >= 1, f"with Weston stopped for {arguments.stop_seconds} s the ticks go on "
                                    f"(cycle position stored {advances} times)")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
