#!/usr/bin/env python3
"""The whole program started on damaged and hostile settings files, one case a row of CASES, under
the private X session of xvfb-session.sh. For each: the main window comes up (a FIFO must not block
it), "設定完了" stores the words or shows the error box where the file cannot be written, Slow
runs ten ticks, Quit ends the program with exit code 0 (a checker's finding would not), and nothing
outside s/ is created or changed. The cases run side by side, one program and one X session each,
so that their ten seconds of Slow pass once. Usage: damaged_settings_e2e.py <path of the built mirufeza>
(it starts itself again for each case: damaged_settings_e2e.py --case <row> <path>)"""
import hashlib
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome as exit_code, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import BOX, DISPLAY, MAIN, SETTINGS, entry, quit_program, start
from mirufeza_e2e.x11 import in_own_session, press, press_key, window, windows

WORDS = "[moji]\r\n1=Apple\r\n2=Pear\r\n3=Plum\r\n".encode()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def random_bytes(s):
    write(s + "/ss.dat", random.Random(9).randbytes(64 * 1024))


def ten_mib(s):
    line = b"[section%07d]\r\nkey=value of some length, to fill the file\r\n"
    write(s + "/ss.dat", b"".join(line % i for i in range(10 * 1024 * 1024 // len(line % 0))) + WORDS)


def mib_line(s):
    write(s + "/ss.dat", b"x" * (1024 * 1024) + b"\r\n" + WORDS)


def nul_bytes(s):
    write(s + "/ss.dat", b"[mo\0ji]\r\n1=Fig\r\n[moji]\r\n1=App\0le\r\n2\0=x\r\n2=Pe\0ar\r\n3=Plum\0\r\n")


def lone_crs(s):
    write(s + "/ss.dat", WORDS.replace(b"\r\n", b"\r"))


def bom(s):
    write(s + "/ss.dat", b"\xef\xbb\xbf" + WORDS)


def open_headers(s):
    write(s + "/ss.dat", b"[moji\r\n1=Apple\r\n[jun\r\n1=3\r\n[iroH\r\n")


def folder(s):
    os.mkdir(s + "/ss.dat")
    write(s + "/ss.dat/inside", b"[moji]\r\n1=x\r\n")


def fifo(s):
    os.mkfifo(s + "/ss.dat")


def dangling(s):
    # Points into a folder beside s/ that exists: following the link would create a file there.
    os.symlink("../../outside/missing.dat", s + "/ss.dat")


def loop(s):
    os.symlink("ss2.dat", s + "/ss.dat")
    os.symlink("ss.dat", s + "/ss2.dat")


def dev_zero(s):
    os.symlink("/dev/zero", s + "/ss.dat")


def mode_000(s):
    # Root may still read it; no one may write it, as no write bit is set.
    write(s + "/ss.dat", WORDS)
    os.chmod(s + "/ss.dat", 0)


def s_is_file(s):
    os.rmdir(s)
    write(s, WORDS)


def s_missing(s):
    os.rmdir(s)


# name, set-up of the folder s/, whether 設定完了 stores the words (else: the error box), whether
# the file's first bytes stay as they were in front of what the writes add
CASES = [
    ("random bytes", random_bytes, True, True),
    ("10 MiB file", ten_mib, True, False),
    ("1 MiB line", mib_line, True, False),
    ("NUL bytes in names and values", nul_bytes, True, False),
    ("lone CRs", lone_crs, True, False),
    ("UTF-8 byte-order mark", bom, True, True),
    ("headers without ]", open_headers, True, False),
    ("ss.dat is a folder", folder, False, None),
    ("ss.dat is a FIFO", fifo, False, None),
    ("ss.dat is a dangling symlink", dangling, False, None),
    ("ss.dat is a symlink loop", loop, False, None),
    ("ss.dat is a symlink to /dev/zero", dev_zero, False, None),
    ("ss.dat has mode 000", mode_000, False, None),
    ("s is a file", s_is_file, False, None),
    ("s is missing", s_missing, False, None),
]


def snapshot(root, skip):
    """Every path under root outside `skip`, with its type, mode and content's digest."""
    seen = {}
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if os.path.join(top, d) != skip]
        for name in dirs + files:
            path = os.path.join(top, name)
            if path == skip:
                continue
            st = os.lstat(path)
            digest = None
            if stat.S_ISREG(st.st_mode) and st.st_size > (1 << 20):
                digest = (st.st_size, st.st_mtime_ns)  # the program itself
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
            elif stat.S_ISLNK(st.st_mode):
                digest = os.readlink(path)
            seen[os.path.relpath(path, root)] = (stat.S_IFMT(st.st_mode), st.st_mode & 0o7777, digest)
    return seen


def file_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


class Case:
    def __init__(self, root, program, name, setup, writable, keeps_prefix):
        self.name, self.writable, self.keeps_prefix = name, writable, keeps_prefix
        self.root = tempfile.mkdtemp(prefix="mirufeza-damaged.", dir=root)
        self.program = os.path.join(self.root, "program")
        self.s = os.path.join(self.program, "s")
        os.makedirs(self.s)
        os.mkdir(os.path.join(self.root, "outside"))
        write(os.path.join(self.root, "outside", "witness"), b"unchanged")
        shutil.copy2(program, os.path.join(self.program, "mirufeza"))
        setup(self.s)
        self.file = os.path.join(self.s, "ss.dat")
        self.before = file_bytes(self.file) if writable else None
        # Where s/ is no folder, it too is outside: it must stay as it is, and not come into being.
        self.skip = self.s if os.path.isdir(self.s) and not os.path.islink(self.s) else None
        # Taken as the program starts: start() gives it a private home beside its folder first.
        self.process = start(self.program)
        self.outside = snapshot(self.root, self.skip)
        self.main = None

    def say(self, what):
        return f"{self.name}: {what}"


def store_words(case):
    """Settings, 設定完了: the window closes with the words stored, or the error box shows."""
    press(case.main, centre(MAIN_CONTROLS["Button4"]))
    settings = window(SETTINGS, case.process.pid)
    check(settings is not None, case.say("Settings brings up the settings window"))
    if settings is None:
        return
    press(settings, centre(SETTINGS_CONTROLS["Button2"]))
    outcome = wait_for(lambda: ("box" if windows(BOX, case.process.pid) else None)
                       or ("closed" if not windows(SETTINGS, case.process.pid) else None), 8)
    check(outcome == ("closed" if case.writable else "box"),
          case.say(f"設定完了 {'stores the words' if case.writable else 'shows the error box'} ({outcome})"))
    if outcome == "box":
        # The box's text is checked by the in-process tests; here it is answered as a person would.
        press_key(windows(BOX, case.process.pid)[0], "Return")
        check(wait_for(lambda: not windows(BOX, case.process.pid), 3) is not None, case.say("OK closes the box"))
    if case.writable:
        data = file_bytes(case.file)
        check(data is not None and entry(data, b"jun", b"1") == b"3", case.say("the cycle position is stored"))
        if case.keeps_prefix:
            check(data is not None and data.startswith(case.before), case.say("the file's own bytes stay in front"))


def run_case(case):
    """One program from start to Quit; the cases run side by side, each in a thread of its own."""
    case.main = window(MAIN, case.process.pid, 60)
    check(case.main is not None, case.say("the main window comes up"))
    if case.main is None:
        return
    store_words(case)
    press(case.main, centre(MAIN_CONTROLS["Button1"]))
    slow_started = time.time()
    check(window(DISPLAY, case.process.pid, 5) is not None, case.say("Slow shows the display window"))
    time.sleep(max(0.0, slow_started + 10.5 - time.time()))  # ten ticks, one a second
    check(case.process.poll() is None, case.say(f"the program runs after ten ticks ({case.process.poll()})"))
    if case.writable:
        data = file_bytes(case.file)
        position = entry(data or b"", b"jun", b"1")
        check(position in (b"1", b"2", b"3") and os.stat(case.file).st_mtime > slow_started,
              case.say(f"the ticks go on with the cycle ({position!r})"))
    check(not windows(BOX, case.process.pid), case.say("no error box during the ticks"))
    if case.process.poll() is None:
        quit_program(case.process, case.main, case.say("Quit ends the program with exit code 0"))
    now = snapshot(case.root, case.skip)
    changed = sorted(path for path in set(now) | set(case.outside) if now.get(path) != case.outside.get(path))
    check(not changed, case.say(f"nothing outside s/ is created or changed {changed}"))


def main():
    if sys.argv[1] != "--case":
        # Each case in an X session of its own, all at once: one program's windows and boxes
        # never come between another's and the clicks meant for them.
        children = [subprocess.Popen(in_own_session([sys.executable, os.path.abspath(__file__), "--case", str(i),
                                                     sys.argv[1]]), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                    for i in range(len(CASES))]
        failed = 0
        for child in children:
            output = child.communicate()[0].decode(errors="replace")
            print(output, end="", flush=True)
            failed += child.returncode != 0
        print(f"{len(CASES)} cases, {failed} failed", flush=True)
        return 1 if failed else 0

    index, program = int(sys.argv[2]), sys.argv[3]
    root = tempfile.mkdtemp(prefix="mirufeza-damaged.")
    case = None
    try:
        case = Case(root, program, *CASES[index])
        run_case(case)
    finally:
        if case and case.process.poll() is None:
            case.process.kill()
            case.process.wait()
        for top, dirs, _ in os.walk(root):
            for d in dirs:
                os.chmod(os.path.join(top, d), 0o755)
        shutil.rmtree(root, ignore_errors=True)
    return exit_code()


if __name__ == "__main__":
    sys.exit(main())
