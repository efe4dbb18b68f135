#!/usr/bin/env python3
"""The ticks keep their rhythm whatever the user does and whatever a partner does, seen from outside
the program: each drawing tick stores the next cycle position, so every new settings file is a tick.
Under Xvfb with openbox (xvfb-session.sh), in parts:

pointer    with an input method running, the pointer moving over the main window (about 100 moves
           a second, across its buttons) in スロー and in ファスト, and over the settings window in
           ファスト: the median spacing of the ticks stays within 5 % of what it is with the pointer
           at rest, and no gap between two ticks is over 1.5 s.
keys       in ファスト, 35 keys typed at 12 a second into a word field of the settings window while
           the input method is stopped (SIGSTOP), then while it answers slowly (stopped 45 of every
           50 ms): no gap over 1.5 s, and what is stored is the keys typed in their order, none
           doubled (a key the input method never answered may be left out; with the slow one every
           key is kept).
workspace  the display window on another workspace (wmctrl): in スロー and in ファスト, and the
           settings window brought back onto another workspace by 設定: no two ticks closer than
           half their interval (a word shown for an instant instead of its second), no gap over
           1.5 s.

With --im ibus the session (X, a private D-Bus session, ibus with mozc, the program) runs as the
unprivileged user "nobody" when started as root: mozc refuses root. --report prints each cell's
ticks as a "RESULT cell median_ms longest_ms ticks" line (bench/tick-spacing reads them).

Usage: tick_rhythm_e2e.py [--parts pointer,keys,workspace] [--im ibus|none] [--seconds S] [--report]
                          <path of the built mirufeza>"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from input_method_e2e import start_framework, stop_mozc_servers  # noqa: E402
from mirufeza_e2e import accounts  # noqa: E402
from mirufeza_e2e.checks import check, outcome, wait_for  # noqa: E402
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, in_text  # noqa: E402
from mirufeza_e2e.program import (DISPLAY, MAIN, SETTINGS, PositionWrites, entry, exit_code,  # noqa: E402
                                  settings_entries)
from mirufeza_e2e.x11 import SESSION, Pointer, click, client_origin, restore, run, window  # noqa: E402

WORDS = ("[moji]\r\n1=一\r\n2=二\r\n3=三\r\n4=" + "　" * 18 + "\r\n[jun]\r\n1=3\r\n"
         "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=0\r\n[iroJ]\r\n1=255\r\n").encode("cp932")
LONGEST_GAP = 1.5  # seconds: a word a second stretched by half is noticed
MEDIAN_SHIFT = 0.05  # of the median spacing with no input
TYPED = "abcdefghijklmnopqrstuvwxyz012345678"  # each key once, order and doubles show; the field takes 35
KEY_DELAY_MS = 83  # 12 keys a second
report = False


class Program:
    """A copy of the program in a folder of its own, started with its words."""

    def __init__(self, executable, environment):
        self.folder = tempfile.mkdtemp(prefix="mirufeza-rhythm.")
        shutil.copy2(executable, os.path.join(self.folder, "mirufeza"))
        os.mkdir(os.path.join(self.folder, "s"))
        self.path = os.path.join(self.folder, "s", "ss.dat")
        with open(self.path, "wb") as f:
            f.write(WORDS)
        self.process = subprocess.Popen([os.path.join(self.folder, "mirufeza")], cwd="/", env=environment)
        self.main = window(MAIN, self.process.pid, 30)
        self.writes = PositionWrites(self.path)

    def press(self, name):
        """Brings the main window back and clicks one of its buttons."""
        restore(self.main)
        click(self.main, centre(MAIN_CONTROLS[name]))

    def settings(self):
        self.press("Button4")  # 設定
        found = window(SETTINGS, self.process.pid)
        if found:
            restore(found)
        return found

    def close(self):
        self.writes.stop()
        if self.main:
            restore(self.main)
            click(self.main, centre(MAIN_CONTROLS["Button3"]))  # 終了
        if exit_code(self.process, 10) is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def ticks_during(program, seconds, action=None):
    """The moments of the ticks while action(stop) runs for that many seconds (or while the
    program is left alone), with the start and the end of the span."""
    start = time.monotonic()
    stop = threading.Event()
    worker = threading.Thread(target=action, args=(stop,)) if action else None
    if worker:
        worker.start()
    time.sleep(seconds)
    stop.set()
    if worker:
        worker.join()
    end = time.monotonic()
    return start, [moment for moment, _ in program.writes.after(start) if moment <= end], end


def spacing(span):
    """(median spacing, longest gap) of the ticks of a span; the longest counts the edges."""
    start, ticks, end = span
    between = [b - a for a, b in zip(ticks, ticks[1:])]
    edges = [b - a for a, b in zip([start, *ticks], [*ticks, end])]
    return (statistics.median(between) if between else None), max(edges), between


def judge(cell, span, idle=None):
    median, longest, between = spacing(span)
    if report:
        print(f"RESULT {cell.replace(' ', '_')} {round(median * 1000) if median else -1} {round(longest * 1000)}"
              f" {len(between) + 1 if span[1] else 0}", flush=True)
    check(longest <= LONGEST_GAP, f"{cell}: no gap between ticks over {LONGEST_GAP} s (longest {longest:.2f} s,"
          f" {len(span[1])} ticks)")
    if idle is not None:
        check(median is not None and abs(median - idle) <= MEDIAN_SHIFT * idle,
              f"{cell}: median spacing {median and round(median, 3)} s, at rest {idle:.3f} s")
    return median


def motion_over(wid, pointer):
    """Moves the pointer to and fro across the window's client area, a move every 10 ms."""
    x, y, w, h = client_origin(wid)
    points = [(x + 8 + (w - 16) * i // 30, y + h // 2 + (8 if i % 2 else -8)) for i in range(31)]
    path = points + points[::-1]

    def move(stop):
        n = 0
        while not stop.is_set():
            pointer.move_to(*path[n % len(path)])
            n += 1
            time.sleep(0.01)
    return move


def part_pointer(executable, environment, seconds):
    program = Program(executable, environment)
    pointer = Pointer()
    try:
        check(program.main is not None, "pointer: the main window comes up")
        for speed, button in (("slow", "Button1"), ("fast", "Button2")):
            program.press(button)
            restore(program.main)  # the hand on the mouse: the main window is back on the screen
            pointer.move_to(0, 0)
            time.sleep(2.5)
            idle = judge(f"{speed} at rest", ticks_during(program, seconds))
            moving = ticks_during(program, seconds, motion_over(program.main, pointer))
            judge(f"{speed} pointer over the main window", moving, idle)
            if speed == "fast":
                settings = program.settings()
                check(settings is not None, "設定 opens the settings window")
                if settings:
                    judge(f"{speed} pointer over the settings window",
                          ticks_during(program, seconds, motion_over(settings, pointer)), idle)
    finally:
        pointer.close()
        program.close()


def typing(keys_typed):
    def type_keys(stop):
        run("xdotool", "type", "--delay", str(KEY_DELAY_MS), keys_typed)
    return type_keys


def in_order_once(stored, typed):
    """Whether stored holds keys of typed in their order, each at most once."""
    places = [typed.find(c) for c in stored]
    return -1 not in places and places == sorted(set(places))


def part_keys(executable, environment, seconds, framework):
    program = Program(executable, environment)
    daemon = framework[0][0] if framework else None
    try:
        check(program.main is not None, "keys: the main window comes up")
        program.press("Button2")  # ファスト
        time.sleep(1.5)
        settings = program.settings()
        check(settings is not None, "設定 opens the settings window")
        if not settings:
            return
        # (what, field, its key in the file, before typing, stopped ms of every 50, all kept)
        cases = (("input method stopped", "Edit2", "1", lambda: daemon.send_signal(signal.SIGSTOP), None, False),
                 ("input method slow", "Edit3", "2", None, 0.045, True))
        for what, field, key, before, stopped_for, all_kept in cases:
            click(settings, in_text(SETTINGS_CONTROLS[field]))
            run("xdotool", "key", "ctrl+a", "BackSpace")
            time.sleep(0.3)
            if daemon and before:
                before()
            halting = threading.Event()
            slowing = None
            if daemon and stopped_for:
                def slow(done=halting):
                    while not done.is_set():
                        daemon.send_signal(signal.SIGSTOP)
                        time.sleep(stopped_for)
                        daemon.send_signal(signal.SIGCONT)
                        time.sleep(0.005)
                slowing = threading.Thread(target=slow)
                slowing.start()
            span = ticks_during(program, max(seconds, len(TYPED) * KEY_DELAY_MS / 1000 + 2), typing(TYPED))
            judge(f"fast keys, {what}", span)
            halting.set()
            if slowing:
                slowing.join()
            if daemon:
                daemon.send_signal(signal.SIGCONT)
            time.sleep(2)  # what the input method answers late lands now
            settings = window(SETTINGS, program.process.pid) or program.settings()
            click(settings, centre(SETTINGS_CONTROLS["Button2"]))  # 設定完了
            wait_for(lambda: not window(SETTINGS, program.process.pid, 0.1), 10)
            stored = entry(settings_entries(program.folder), "moji", key)
            shown = stored.decode("cp932", "replace") if stored is not None else None
            print(f"     {what}: typed {TYPED!r}, stored {shown!r}", flush=True)
            check(shown is not None and in_order_once(shown, TYPED),
                  f"{what}: the keys are stored in the order typed, none doubled ({shown!r})")
            if all_kept:
                check(shown == TYPED, f"{what}: every key it answered is kept ({shown!r})")
            settings = program.settings()
    finally:
        if daemon:
            daemon.send_signal(signal.SIGCONT)
        program.close()


def on_workspace(wid, number):
    run("wmctrl", "-i", "-r", wid, "-t", str(number))
    time.sleep(0.3)


def part_workspace(executable, environment, seconds):
    program = Program(executable, environment)
    try:
        check(program.main is not None, "workspace: the main window comes up")
        program.press("Button1")  # スロー
        display = window(DISPLAY, program.process.pid, 5)
        check(display is not None, "the display window comes up")
        if not display:
            return
        on_workspace(display, 1)
        for speed, button in (("slow", "Button1"), ("fast", "Button2")):
            # The display window is hidden and shown again, on the workspace where the user put it.
            program.press(button)
            time.sleep(0.5)
            span = ticks_during(program, seconds)
            judge(f"{speed}, display window on another workspace", span)
            between = spacing(span)[2]
            interval = statistics.median(between) if between else 1.0
            check(bool(between) and min(between) >= interval / 2,
                  f"{speed}: no two ticks within half an interval (closest {min(between or [0]):.2f} s)")
        settings = program.settings()
        check(settings is not None, "設定 opens the settings window")
        if settings:
            on_workspace(settings, 2)
            run("wmctrl", "-i", "-c", settings)  # closed: hidden, and kept on that workspace
            time.sleep(1)
            span = ticks_during(program, seconds / 2, lambda stop: program.press("Button4"))  # 設定
            judge("fast, 設定 bringing the settings window back onto another workspace", span)
    finally:
        run("wmctrl", "-s", "0")
        program.close()


def session(args):
    """Inside the X session (and the D-Bus session with --im ibus)."""
    global report
    report = args.report
    home = tempfile.mkdtemp(prefix="mirufeza-rhythm-home.")
    os.makedirs(os.path.join(home, "config"))
    os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                      XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                      GSETTINGS_BACKEND="memory")
    framework = None
    try:
        environment = dict(os.environ)
        if args.im == "ibus":
            framework = start_framework("ibus", home, None)
            check(framework is not None, "ibus comes up")
            if not framework:
                return
            environment.update(framework[1])
        parts = args.parts.split(",")
        if "pointer" in parts:
            part_pointer(args.program, environment, args.seconds)
        if "keys" in parts:
            part_keys(args.program, environment, args.seconds, framework)
        if "workspace" in parts:
            part_workspace(args.program, environment, args.seconds)
    finally:
        for process in (framework[0] if framework else []):
            process.send_signal(signal.SIGCONT)
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        stop_mozc_servers(home)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--parts", default="pointer,keys,workspace")
    parser.add_argument("--im", choices=("ibus", "none"), default="ibus")
    parser.add_argument("--seconds", type=float, default=6)
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("program")
    args = parser.parse_args()
    if args.inner:
        session(args)
        return outcome()
    # An X session of its own, and with ibus a private D-Bus session, as the unprivileged user when
    # we are root; the program and the scripts copied where that user reaches them.
    with accounts.reachable_copy(args.program, HERE, "mirufeza-rhythm-run.") as (holder, copy, scripts):
        inner = ["/usr/bin/python3", os.path.join(scripts, os.path.basename(__file__)), "--inner", "--parts",
                 args.parts, "--im", args.im, "--seconds", str(args.seconds)] + (["--report"] if args.report else [])
        command = [os.path.join(scripts, os.path.basename(SESSION)), "--"]
        if args.im == "ibus":
            command += ["dbus-run-session", "--"]
        command += inner + [copy]
        return accounts.run_in_copy(command, holder)


if __name__ == "__main__":
    sys.exit(main())
