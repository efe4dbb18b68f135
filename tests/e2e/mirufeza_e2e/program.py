"""The program under test: a temporary copy of it in a folder with its settings in s/ss.dat, its
window titles, reading the settings file, and quitting it with its 終了 button."""
import os
import re
import subprocess
import threading
import time

from mirufeza_e2e import controls
from mirufeza_e2e.checks import check
from mirufeza_e2e.x11 import press

# Window titles as xdotool patterns.
MAIN = "^ノルヴァン.α$"
SETTINGS = "^設定・・・ノルヴァン＋α0\\.8$"
DISPLAY = "^サブリミナル実行中$"
BOX = "^ミルフェザ$"  # the error box
WHITE, RED, BLUE = 16777215, 255, 16711680  # color values as the settings file holds them
FAST_AGE = 0.5  # seconds between a file's writing and its appearance that mark a fast tick's write


def start(folder, private_home=True, **environment):
    """Starts the copy of the program in folder. With private_home, its home and configuration
    folders are empty ones beside folder (folder + ".home"), which must stay empty."""
    variables = dict(os.environ)
    if private_home:
        home = os.path.join(os.path.dirname(folder), os.path.basename(folder) + ".home")
        os.makedirs(os.path.join(home, "config"), exist_ok=True)
        variables.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    variables.update(environment)
    return subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", env=variables)


def settings_entries(folder):
    with open(os.path.join(folder, "s", "ss.dat"), "rb") as f:
        return f.read()


def entry(data, section, key):
    """The value of key in the first section of that name in the settings file's bytes, as bytes
    (code page 932), or None. A header without its "]" counts, as the program reads it."""
    section, key = (re.escape(n.encode("cp932") if isinstance(n, str) else n) for n in (section, key))
    m = re.search(rb"^\[" + section + rb"\]?\r?\n(?:[^\[].*\r?\n)*?" + key + rb"=(.*?)\r?$", data, re.M)
    return m.group(1) if m else None


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, folders, names in os.walk(folder) for name in folders + names)


def exit_code(process, timeout=5):
    """The program's exit code once it has ended, or None if it is still running after timeout
    seconds."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def quit_program(process, main_window, what):
    """Brings the main window back from the taskbar and presses 終了."""
    press(main_window, controls.centre(controls.MAIN_CONTROLS["Button3"]))
    code = exit_code(process, 15)
    if code is None:
        process.kill()
    check(code == 0, f"{what} ({code})")


class PositionWrites:
    """Watches s/ss.dat from a thread: each new file, with when it appeared (monotonic and wall
    clock) and its modification time."""

    def __init__(self, path):
        self.path = path
        self.writes = []  # (appeared, age in seconds)
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        inode = os.stat(self.path).st_ino
        while self.running:
            try:
                st = os.stat(self.path)
            except FileNotFoundError:
                continue
            if st.st_ino != inode:
                inode = st.st_ino
                appeared, wall = time.monotonic(), time.time()
                with self.lock:
                    self.writes.append((appeared, wall - st.st_mtime_ns / 1e9))
            time.sleep(0.002)

    def after(self, moment):
        with self.lock:
            return [w for w in self.writes if w[0] > moment]

    def stop(self):
        self.running = False
        self.thread.join()
