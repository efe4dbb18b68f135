#!/usr/bin/env python3
"""The real program with one file system call on its settings folder made to fail (the preloaded
fault shim, tests/support/FaultShim.cpp), under the private X session of xvfb-session.sh: a
sample of the store's fault table, in the program's own operations. For each case the program
starts on a settings file, the shim is armed just before the operation, and then:
  - the file is byte for byte the old one or the new one once the operation is over;
  - the error box appears exactly when the file did not become the new one;
  - the program does not crash or hang, and its next tick (or the operation again) succeeds;
  - no temporary file is left after that; nothing outside s/ changes; Quit ends it with 0.
Usage: program_faults.py <mirufeza> <fault_shim.so> [--list | --only OPERATION]  (--list prints
each operation's calls on the folder instead)"""
import errno
import os
import shutil
import signal
import sys
import tempfile
import time

from mirufeza_e2e.checks import wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import BOX, MAIN, SETTINGS, quit_program, start
from mirufeza_e2e.x11 import click, press, run, window, windows
OLD = b"[moji]\r\n1=Apple\r\n2=Pear\r\n3=Plum\r\n[jun]\r\n1=3\r\n"
BLANK = "　".encode("cp932") * 18
# Each operation's file before it, the file after it, and the files it may leave when a write of
# it fails (設定完了 stops at the failed write; the writes before it stay). The words in the
# fields are the file's own, so only the blank slot and the position change the bytes.
STATES = {
    "slow tick": (OLD, OLD.replace(b"1=3\r\n", b"1=1\r\n"), [OLD]),
    "fast tick": (OLD, OLD.replace(b"1=3\r\n", b"1=1\r\n"), [OLD]),
    "設定完了": (OLD.replace(b"[jun]\r\n1=3", b"[jun]\r\n1=1"),
             OLD.replace(b"3=Plum\r\n", b"3=Plum\r\n4=" + BLANK + b"\r\n"),
             [OLD.replace(b"[jun]\r\n1=3", b"[jun]\r\n1=1"),
              OLD.replace(b"3=Plum\r\n", b"3=Plum\r\n4=" + BLANK + b"\r\n").replace(b"[jun]\r\n1=3",
                                                                                    b"[jun]\r\n1=1")]),
    # 背景色選択, confirmed with Return: the colour dialog starts at black.
    "colour button": (OLD, OLD + b"[iroH]\r\n1=0\r\n", [OLD]),
}

# A sample of the table: every call at least once, every error at least once, in each operation
# (call, errno name, occurrence among the operation's calls of that name).
SAMPLE = {
    "slow tick": [("lstat", "EIO", 1), ("fstat", "EIO", 4), ("openat", "EIO", 1), ("read", "EIO", 2),
                  ("read", "EINTR", 2), ("openat", "EINTR", 2),
                  ("write", "ENOSPC", 1), ("write", "EINTR", 1), ("fsync", "EIO", 1), ("fsync", "EDQUOT", 2),
                  ("renameat", "EROFS", 1), ("flock", "EINTR", 1), ("fstatat", "EIO", 1), ("close", "EIO", 2),
                  ("faccessat", "EACCES", 1), ("getdents64", "EIO", 1)],
    "fast tick": [("write", "EIO", 1), ("fsync", "ENOSPC", 1), ("renameat", "EIO", 1), ("openat", "EDQUOT", 3),
                  ("read", "EIO", 3), ("fcntl", "EMFILE", 1), ("lseek", "EIO", 1), ("fsync", "EIO", 2)],
    "設定完了": [("renameat", "EPERM", 3), ("write", "EDQUOT", 2), ("fsync", "EIO", 5), ("openat", "EACCES", 4),
             ("unlinkat", "EIO", 1), ("read", "EINTR", 3)],
    "colour button": [("renameat", "EACCES", 1), ("fsync", "EROFS", 1), ("openat", "EINTR", 2), ("close", "EINTR", 3)],
}


class Program:
    def __init__(self, program, shim, operation, call=None, error=None, when=None):
        self.root = tempfile.mkdtemp(prefix="mirufeza-pfaults.")
        self.folder = os.path.join(self.root, "program")
        self.s = os.path.join(self.folder, "s")
        os.makedirs(self.s)
        shutil.copy2(program, os.path.join(self.folder, "mirufeza"))
        self.file = os.path.join(self.s, "ss.dat")
        with open(self.file, "wb") as f:
            f.write(STATES[operation][0])
        # A dead writer's temporary file: the first successful write takes it away.
        with open(os.path.join(self.s, ".ss.dat.Stale0"), "wb") as f:
            f.write(b"stale")
        os.mkdir(os.path.join(self.root, "outside"))
        with open(os.path.join(self.root, "outside", "witness"), "wb") as f:
            f.write(b"unchanged")
        self.log = os.path.join(self.root, "outside", "calls")
        home = os.path.join(self.root, "home")
        os.makedirs(os.path.join(home, "config"))
        environment = dict(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           LD_PRELOAD=shim, MIRUFEZA_FAULT_DIR=self.s, MIRUFEZA_FAULT_LOG=self.log,
                           MIRUFEZA_FAULT_CALL=call or "", MIRUFEZA_FAULT_ERRNO=str(getattr(errno, error or "EIO")),
                           MIRUFEZA_FAULT_WHEN=str(when or 0))
        self.outside = self.snapshot()
        self.process = start(self.folder, private_home=False, **environment)
        self.main = window(MAIN, self.process.pid, 30)

    def snapshot(self):
        return sorted(os.listdir(self.root)), open(os.path.join(self.root, "outside", "witness"), "rb").read()

    def arm(self):
        self.process.send_signal(signal.SIGUSR1)

    def content(self):
        with open(self.file, "rb") as f:
            return f.read()

    def temporaries(self):
        return [n for n in os.listdir(self.s) if n.startswith(".ss.dat.")]

    def box(self, seconds):
        return wait_for(lambda: windows(BOX, self.process.pid), seconds)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def operate(p, operation):
    """Runs the operation with the shim armed; returns the file as the operation left it and
    whether the error box came."""
    if operation == "設定完了":
        click(p.main, centre(MAIN_CONTROLS["Button4"]))
        settings = window(SETTINGS, p.process.pid)
        p.arm()
        press(settings, centre(SETTINGS_CONTROLS["Button2"]))
        box = p.box(4)
        return p.content(), bool(box)
    if operation == "colour button":
        before = p.content()
        choose_color(p)
        # Done when the file changed or the box came.
        wait_for(lambda: p.content() != before or windows(BOX, p.process.pid), 4)
        time.sleep(0.3)
        return p.content(), bool(p.box(1))
    # The first tick: a second after Slow, 1.6 s after Fast (600 ms, then a second of blank).
    p.arm()
    if operation == "slow tick":
        click(p.main, centre(MAIN_CONTROLS["Button1"]))
        time.sleep(1.5)
    else:
        click(p.main, centre(MAIN_CONTROLS["Button2"]))
        time.sleep(2.0)
    after = p.content()
    box = p.box(3)
    return after, bool(box)


def choose_color(p, armed=True):
    if not windows(SETTINGS, p.process.pid):
        click(p.main, centre(MAIN_CONTROLS["Button4"]))
    settings = window(SETTINGS, p.process.pid)
    press(settings, centre(SETTINGS_CONTROLS["Button1"]))  # 背景色選択
    time.sleep(1.0)
    if armed:
        p.arm()
    run("xdotool", "key", "Return")  # OK


def answer(p):
    box = windows(BOX, p.process.pid)
    if box:
        run("xdotool", "windowactivate", "--sync", box[0])
        run("xdotool", "key", "Return")
        wait_for(lambda: not windows(BOX, p.process.pid), 3)


def one_case(program, shim, operation, call, error, when):
    p = Program(program, shim, operation, call, error, when)
    try:
        if p.main is None:
            return "no window", "the main window never came up"
        after, box = operate(p, operation)
        calls = open(p.log).read().split() if os.path.exists(p.log) else []
        if not any(c.endswith("!") for c in calls):
            return "not reached", ""
        _, new, partial = STATES[operation]
        state = "new" if after == new else "old" if after in partial else "torn"
        outcome = f"{state}/{'box' if box else 'quiet'}"
        if p.process.poll() is not None:
            return "crash", f"exit code {p.process.poll()}"
        if state == "torn":
            return outcome, f"file holds {after!r}"
        # A write starts with a look at the file's name (lstat); a failure before the tick's
        # first write is one of its reads, which read as a missing file: the tick may then idle
        # (the old file) or draw the default, and no box is due.
        injected = [c for c in calls if c.endswith("!")][0]
        read_side = (operation in ("slow tick", "fast tick") and "lstat" not in calls[:calls.index(injected)]
                     and injected != "lstat!")
        if read_side and box:
            return outcome, "a failed read gave an error box"
        if not read_side and (state == "new") == box:
            return outcome, "the box does not match the file"
        answer(p)
        # The next tick, or the operation again, stores its entry.
        before = p.content()
        if operation == "colour button":
            choose_color(p, armed=False)
            stored = wait_for(lambda: p.content() == new, 3) is not None
        elif operation == "設定完了":
            if windows(SETTINGS, p.process.pid):
                press(windows(SETTINGS, p.process.pid)[0], centre(SETTINGS_CONTROLS["Button2"]))
            stored = wait_for(lambda: p.content() == new, 3) is not None
        else:
            stored = wait_for(lambda: p.content() != before, 4) is not None
        if not stored:
            return outcome, "the next write did not store its entry"
        answer(p)
        quit_program(p.process, p.main, f"{operation} {call} {error} #{when}: Quit ends the program")
        if p.process.poll() != 0:
            return outcome, f"Quit gave exit code {p.process.poll()}"
        if p.temporaries():
            return outcome, f"temporary files left {p.temporaries()}"
        if p.snapshot() != p.outside:
            return outcome, "something outside s/ changed"
        return outcome, ""
    finally:
        p.end()


def main():
    program, shim = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if "--list" in sys.argv:
        for operation in SAMPLE:
            p = Program(program, shim, operation)
            try:
                operate(p, operation)
                calls = open(p.log).read().split() if os.path.exists(p.log) else []
                print(f"{operation}: {len(calls)} calls on s/: {' '.join(calls)}", flush=True)
            finally:
                p.end()
        return 0
    findings, results = [], []
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
    for operation, cases in [(name, cases) for name, cases in SAMPLE.items() if only in (None, name)]:
        for call, error, when in cases:
            outcome, finding = one_case(program, shim, operation, call, error, when)
            results.append(outcome)
            line = f"{operation:<10} {call:<11} {error:<7} #{when}  {outcome}"
            print(("FINDING " + line + ": " + finding) if finding else ("ok      " + line), flush=True)
            if finding:
                findings.append(line)
    counts = {o: results.count(o) for o in sorted(set(results))}
    print(f"{len(results)} program cases: {counts}; {len(findings)} findings", flush=True)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
