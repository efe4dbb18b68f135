#!/usr/bin/env python3
"""The real program killed with SIGKILL again and again, under the private X session of
xvfb-session.sh: in Slow, in Fast, and while "設定完了" and a colour button write the settings
file. After each kill s/ss.dat is whole, either as it was before a write or as the write left it,
and holds at most the one temporary file of the write that was cut short; once the next write has
landed, no such file stays. Half of the kills are aimed at writes (shortly after a temporary file
appears), half fall at random moments.

Usage: program_kill_e2e.py [--kills N | --seconds S] [--workers W] [--seed X] <path of mirufeza>
Each worker drives its own program in an X session of its own (xvfb-session.sh). Prints the
counts: kills, kills that landed inside a write, failures."""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from mirufeza_e2e.checks import wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import MAIN, SETTINGS, start
from mirufeza_e2e.x11 import click_now, in_own_session, press, press_key, run, window, windows

BLANK_SLOT = "　".encode("cp932") * 18
# Three words, the colours, the cycle position, and a long comment that makes each write take a
# while, so that kills land inside writes.
TEMPLATE = (b"[moji]\r\n1=Apple\r\n2=" + "日本語です".encode("cp932") + b"\r\n3=" + "猫".encode("cp932")
            + b"\r\n4=" + BLANK_SLOT + b"\r\n[jun]\r\n1=%s\r\n[iroH]\r\n1=%s\r\n[iroM]\r\n1=%s\r\n"
            b"[iroJ]\r\n1=%s\r\n" + b"".join(b";%05d padding line of the comment that closes the file\r\n" % i
                                             for i in range(4000)))
WHOLE = re.compile(re.escape(TEMPLATE).replace(re.escape(b"%s"), rb"(-?\d+)"), re.S)
SCENARIOS = ("slow", "fast", "store", "colour")

counts = {"kills": 0, "inside a write": 0, "failures": 0}
per_scenario = {name: [0, 0] for name in SCENARIOS}


def temporaries(s):
    return [n for n in os.listdir(s) if re.fullmatch(r"\.ss\.dat\.[A-Za-z0-9]{6}", n)]


def press_now(wid, point):
    """Clicks like press, without waiting after the click: the write it starts is watched."""
    run("xdotool", "windowactivate", "--sync", wid)
    time.sleep(0.1)
    click_now(wid, point)


class Worker:
    def __init__(self, root, program, seed, deadline, quota):
        self.random = random.Random(seed)
        self.deadline, self.quota = deadline, quota
        self.folder = tempfile.mkdtemp(prefix="mirufeza-kill.", dir=root)
        shutil.copy2(program, os.path.join(self.folder, "mirufeza"))
        self.s = os.path.join(self.folder, "s")
        os.mkdir(self.s)
        with open(os.path.join(self.s, "ss.dat"), "wb") as f:
            f.write(TEMPLATE % (b"3", b"16777215", b"255", b"16711680"))
        self.stale = set()  # temporary files left by a kill, with the file's inode then
        self.stale_inode = None
        self.errors = []

    def fail(self, what):
        counts["failures"] += 1
        print("FAIL " + what, flush=True)

    def done(self):
        if self.quota is not None:
            return counts["kills"] >= self.quota
        return time.monotonic() >= self.deadline

    def run(self):
        try:
            while not self.done():
                self.one_kill(self.random.choice(SCENARIOS))
        except Exception as error:  # a broken worker is a failure, not a silent stop
            self.fail(f"worker stopped: {error!r}")

    def kill_soon(self, process, window_seconds):
        """Kills at a random moment, or (half the time) just after a write has started."""
        if self.random.random() < 0.5:
            time.sleep(self.random.uniform(0, window_seconds))
        else:
            end = time.monotonic() + window_seconds
            known = set(temporaries(self.s))
            while time.monotonic() < end and not set(temporaries(self.s)) - known:
                time.sleep(0.0005)
            time.sleep(self.random.uniform(0, 0.004))
        process.send_signal(signal.SIGKILL)
        process.wait()

    def one_kill(self, scenario):
        path = os.path.join(self.s, "ss.dat")
        process = start(self.folder)
        try:
            main = window(MAIN, process.pid, 30)
            if main is None:
                self.fail(f"{scenario}: the main window did not come up")
                return
            if scenario == "slow":
                press(main, centre(MAIN_CONTROLS["Button1"]))
                self.kill_soon(process, 3.5)
            elif scenario == "fast":
                press(main, centre(MAIN_CONTROLS["Button2"]))
                self.kill_soon(process, 4.5)
            else:
                press(main, centre(MAIN_CONTROLS["Button4"]))
                settings = window(SETTINGS, process.pid, 10)
                if settings is None:
                    self.fail(f"{scenario}: no settings window")
                    return
                if scenario == "store":
                    press_now(settings, centre(SETTINGS_CONTROLS["Button2"]))
                    self.kill_soon(process, 0.3)
                else:
                    press(settings, centre(SETTINGS_CONTROLS["Button1"]))  # 背景色選択
                    dialog = wait_for(lambda: [w for w in windows(".", process.pid)
                                               if w != settings and w != main], 5)
                    if not dialog:
                        self.fail("colour: no colour dialog")
                        return
                    time.sleep(0.2)
                    press_key(dialog[0], "Return")
                    self.kill_soon(process, 0.2)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.check_after_kill(scenario, path)

    def check_after_kill(self, scenario, path):
        left = temporaries(self.s)
        inside = bool(left)
        counts["kills"] += 1
        counts["inside a write"] += inside
        if counts["kills"] % 50 == 0:
            print(f"worker: {counts['kills']} kills, {counts['inside a write']} inside a write, "
                  f"{counts['failures']} failures", flush=True)
        per_scenario[scenario][0] += 1
        per_scenario[scenario][1] += inside
        try:
            data = open(path, "rb").read()
            inode = os.stat(path).st_ino
        except OSError as error:
            self.fail(f"{scenario}: s/ss.dat is gone ({error})")
            return
        m = WHOLE.fullmatch(data)
        if not m or m.group(1) not in (b"1", b"2", b"3"):
            self.fail(f"{scenario}: s/ss.dat is not whole ({len(data)} bytes)")
            with open(path, "wb") as f:  # start the next round from a whole file
                f.write(TEMPLATE % (b"3", b"16777215", b"255", b"16711680"))
        if len(left) > 1 + len(self.stale & set(left)):
            self.fail(f"{scenario}: {len(left)} temporary files in s/: {left}")
        # A write that landed since the last kill took the place of the file: the files that kill
        # left must be gone.
        if self.stale and inode != self.stale_inode:
            still = self.stale & set(left)
            if still:
                self.fail(f"{scenario}: a write landed and left {sorted(still)}")
        if inode != self.stale_inode:
            self.stale = set()
        self.stale |= set(left)
        self.stale_inode = inode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kills", type=int)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--seed", type=int, default=random.randrange(1 << 30))
    parser.add_argument("--worker", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("program")
    args = parser.parse_args()
    started = time.monotonic()
    if not args.worker:
        # Each worker in an X session of its own, so that one program's windows never come
        # between another's and the clicks meant for them.
        share = None if args.kills is None else -(-args.kills // args.workers)
        children = []
        for i in range(args.workers):
            command = [sys.executable, os.path.abspath(__file__), "--worker",
                       "--seconds", str(args.seconds), "--seed", str(args.seed + i), args.program]
            if share is not None:
                command[3:3] = ["--kills", str(share)]
            children.append(subprocess.Popen(in_own_session(command), stdout=subprocess.PIPE,
                                             stderr=subprocess.STDOUT))
        for child in children:
            for line in child.communicate()[0].decode(errors="replace").splitlines():
                if line.startswith("counts "):
                    got = json.loads(line[len("counts "):])
                    for name in counts:
                        counts[name] += got["counts"][name]
                    for name in per_scenario:
                        per_scenario[name][0] += got["scenarios"][name][0]
                        per_scenario[name][1] += got["scenarios"][name][1]
                else:
                    print(line, flush=True)
            if child.returncode != 0 and not counts["failures"]:
                counts["failures"] += 1
    else:
        run_worker(args)
        print("counts " + json.dumps({"counts": counts, "scenarios": per_scenario}), flush=True)
        return 0
    elapsed = time.monotonic() - started
    scenarios = ", ".join(f"{name} {n} ({inside} inside a write)" for name, (n, inside) in per_scenario.items())
    print(f"seed {args.seed}, {elapsed:.0f} s: kills {counts['kills']}, inside a write {counts['inside a write']}, "
          f"failures {counts['failures']}; {scenarios}", flush=True)
    return 1 if counts["failures"] or not counts["kills"] else 0


def run_worker(args):
    root = tempfile.mkdtemp(prefix="mirufeza-kill.")
    try:
        worker = Worker(root, args.program, args.seed, time.monotonic() + args.seconds, args.kills)
        worker.run()
        # The next write removes what the last kill left.
        process = start(worker.folder)
        main_window = window(MAIN, process.pid, 30)
        press(main_window, centre(MAIN_CONTROLS["Button4"]))
        settings = window(SETTINGS, process.pid, 10)
        press(settings, centre(SETTINGS_CONTROLS["Button2"]))
        wait_for(lambda: not windows(SETTINGS, process.pid), 5)
        process.send_signal(signal.SIGKILL)
        process.wait()
        left = temporaries(worker.s)
        if left:
            worker.fail(f"after the last write: {left}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
