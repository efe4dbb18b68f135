#!/usr/bin/env python3
"""Words typed through a Japanese input method (mozc under ibus or fcitx5) into the settings window
while the fast ticks run, on a headless sway, with the keyboard alone: the compositor's seat gets
its keys from wtype (the virtual-keyboard protocol), the focus moves with Tab and the buttons are
pressed with Space. Each round: 設定 on the main window, mozc switched on with 半角/全角 as the
settings window comes up (the first round), three words (Ctrl+A, BackSpace, the romaji, space to
convert, Return to commit, Tab to the next field), then Tab to 設定完了 and Space. The stored bytes
are compared with the code page 932 of mozc's conversion.

mozc's server and sway refuse to run as root, so the whole session (sway, a private D-Bus session,
the input method, the program) runs as the unprivileged user "nobody" when started as root.

Usage: wayland_input_method_e2e.py [--framework ibus|fcitx5] [--words N] [--idle] [--key-gap S]
                                   [--screen-reader] [--log DIR] <path of the built mirufeza>
--idle types with no tick running; --key-gap S types a key every S seconds (over a second: never
two keys in one tick's pause, so the order of keys does not come into it); --log keeps the
framework's, sway's and the program's output (Qt's input messages and its Wayland record) in DIR.
--screen-reader types nothing: with the input method running and the tree exposed on a private
accessibility bus, it reads the windows as a screen reader does while Fast runs (each a frame
named by its caption, every control with its role and name), the settings window too once 設定
has opened it."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from input_method_e2e import WORDS, has_owner, stop_mozc_servers, write_settings  # noqa: E402
from mirufeza_e2e import accounts  # noqa: E402
from mirufeza_e2e.checks import check, outcome, wait_for  # noqa: E402
from mirufeza_e2e.program import entry, exit_code  # noqa: E402

MAIN, SETTINGS = "^ノルヴァン.α$", "^設定・・・ノルヴァン＋α0\\.8$"
KEY_DELAY_MS = 80
REACTION = 0.3  # seconds from a window coming up to the first key
# From the first stop of the main window (スロー, where the focus is when it first comes up):
# Tab once to ファスト, and from ファスト twice to 設定.
TABS_TO_FAST, TABS_FAST_TO_SETTINGS = 1, 2
# In the settings window, from 設定完了 past the three colour buttons to the first word field.
TABS_DONE_TO_FIRST_FIELD = 4


class Session:
    """sway, the keyboard keeper and the input method, in a private runtime folder."""

    def __init__(self, work, framework, log):
        self.work, self.framework, self.log = work, framework, log
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.processes = []
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.key_gap = 0  # seconds between two keys; 0: a key every 80 ms

    def output(self, name):
        return open(os.path.join(self.log, name), "w") if self.log else subprocess.DEVNULL

    def start(self, *command, name=None, **environment):
        process = subprocess.Popen(list(command), env=dict(self.environment, **environment),
                                   stdout=self.output(name) if name else subprocess.DEVNULL,
                                   stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_sway(self):
        config = os.path.join(self.work, "sway.config")
        with open(config, "w") as f:
            # Every window floats where the program puts it, as on a desktop with a stacking manager.
            f.write("output HEADLESS-1 mode 1024x768@60Hz\nxwayland disable\n"
                    "for_window [app_id=\".*\"] floating enable\n")
        self.start("sway", "-c", config, name="sway.log", WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")

        def socket():
            names = [n for n in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", n)]
            return names[0] if names else None
        name = wait_for(socket, 10)
        if not name:
            return False
        self.environment["WAYLAND_DISPLAY"] = name
        time.sleep(0.3)
        # One virtual keyboard held for the whole run: the seat keeps a keyboard between two wtype calls.
        self.start("wtype", "-s", "86400000")
        return True

    def start_framework(self, home):
        if self.framework == "fcitx5":
            config = os.path.join(home, "config", "fcitx5")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "profile"), "w") as f:
                f.write("[Groups/0]\nName=Default\nDefault Layout=jp\nDefaultIM=mozc\n\n"
                        "[Groups/0/Items/0]\nName=keyboard-jp\nLayout=\n\n"
                        "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n")
            self.start("fcitx5", "--disable=wayland,notificationitem", *(["--verbose=*=5"] if self.log else []),
                       name="fcitx5.log")
            up = wait_for(lambda: has_owner("org.fcitx.Fcitx5"), 20)
            time.sleep(1)
            return dict(QT_IM_MODULE="fcitx") if up else None
        self.start("ibus-daemon", "--panel=disable", "--config=disable", *(["--verbose"] if self.log else []),
                   name="ibus.log")

        def engine_set():
            # "ibus engine NAME" fails in its exit code even when it sets the engine: ask again.
            subprocess.run(["ibus", "engine", "mozc-jp"], capture_output=True, env=self.environment)
            return subprocess.run(["ibus", "engine"], capture_output=True, text=True,
                                  env=self.environment).stdout.strip() == "mozc-jp"
        up = wait_for(engine_set, 20)
        time.sleep(1)
        return dict(QT_IM_MODULE="ibus") if up else None

    def swaymsg(self, *arguments):
        sockets = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return subprocess.run(["swaymsg", "-s", os.path.join(self.runtime, sockets[0]), *arguments],
                              capture_output=True, text=True, timeout=10, env=self.environment).stdout

    def focused_title(self):
        """The title of the window that has the seat's focus, or None."""
        import json

        def find(node):
            if node.get("focused") and node.get("pid"):
                return node.get("name")
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found:
                    return found
            return None
        tree = self.swaymsg("-t", "get_tree", "-r")
        return find(json.loads(tree)) if tree else None

    def wtype(self, *arguments):
        subprocess.run(["wtype", *arguments], env=self.environment, timeout=30)

    def keys(self, *names):
        """Each named key pressed and released, a key every 80 ms (or every key_gap seconds)."""
        if self.key_gap:
            for name in names:
                self.wtype("-k", name)
                time.sleep(self.key_gap)
            return
        arguments = []
        for name in names:
            arguments += ["-k", name, "-s", str(KEY_DELAY_MS)]
        self.wtype(*arguments)

    def text(self, romaji):
        if self.key_gap:
            self.keys(*romaji)
            return
        self.wtype("-d", str(KEY_DELAY_MS), romaji)

    def select_all_and_delete(self):
        self.wtype("-M", "ctrl", "-k", "a", "-m", "ctrl")
        time.sleep(self.key_gap)
        self.keys("BackSpace")

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


def stored_words(path):
    with open(path, "rb") as f:
        data = f.read()
    return [entry(data, "moji", key) for key in ("1", "2", "3")]


def focus_comes_to(session, title, seconds=10):
    return wait_for(lambda: re.search(title, session.focused_title() or ""), seconds)


def run(session, folder, environment, args):
    """One run of the program: Fast (unless idle), then the words in rounds of three. Returns how
    many were stored right."""
    path = os.path.join(folder, "s", "ss.dat")
    write_settings(path)
    program_log = session.output("program.log")
    program = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", env=environment,
                               stdout=program_log, stderr=subprocess.STDOUT)
    right = 0
    try:
        up = focus_comes_to(session, MAIN, 30)
        check(up is not None, "the main window comes up with the focus")
        if not up:
            return 0
        time.sleep(0.5)
        if not args.idle:
            session.keys(*["Tab"] * TABS_TO_FAST, "space")  # ファスト
            time.sleep(1.5)
            # The display window took the focus as it came up: back to the main window, as a user
            # does with the compositor's focus keys.
            session.swaymsg(f'[pid={program.pid} title="{MAIN}"] focus')
            focus_comes_to(session, MAIN)
            session.keys(*["Tab"] * TABS_FAST_TO_SETTINGS)
        else:
            session.keys(*["Tab"] * (TABS_TO_FAST + TABS_FAST_TO_SETTINGS))
        words = [WORDS[i % len(WORDS)] for i in range(args.words)]
        for first in range(0, len(words), 3):
            session.keys("space")  # 設定
            shown = focus_comes_to(session, SETTINGS)
            check(shown is not None, "設定 opens the settings window with the focus")
            if not shown:
                break
            # A person sees the window before typing (fcitx5 takes keys for a window only from
            # 100 ms after its first focus, in any program).
            time.sleep(REACTION)
            if first == 0:
                session.keys("Zenkaku_Hankaku")  # mozc on, once: the input context keeps its state
            else:
                # The window comes back with the focus where it was, on 設定完了: round to 表示文字 1.
                session.keys(*["Tab"] * TABS_DONE_TO_FIRST_FIELD)
            batch = words[first:first + 3]
            for (romaji, _) in batch:
                session.select_all_and_delete()
                session.text(romaji)
                session.keys("space", "Return", "Tab")
            # Past the fields left as they were, to 設定完了, which follows the third.
            session.keys(*["Tab"] * (3 - len(batch)))
            time.sleep(0.3)
            session.keys("space")
            closed = focus_comes_to(session, MAIN, 15)
            check(closed is not None, "設定完了 closes the settings window")
            if not closed:
                break
            data = open(path, "rb").read()
            for key, (romaji, word) in zip(("1", "2", "3"), batch):
                stored = entry(data, "moji", key)
                good = stored == word.encode("cp932")
                right += good
                print(f"     {romaji:8} -> {stored.decode('cp932', 'replace') if stored else stored!r} "
                      f"{'right' if good else 'WRONG, expected ' + word}", flush=True)
    finally:
        if program.poll() is None:
            program.terminate()
            if exit_code(program, 10) is None:
                program.kill()
    return right


def read_windows(session, folder, environment):
    """While Fast runs: the windows as a screen reader reads them, each within a few seconds."""
    from accessibility_e2e import MAIN_CONTROLS, SETTINGS_CONTROLS
    from mirufeza_e2e import atspi as at

    def window_read(pid, caption, expected):
        def read():
            frame = at.frame(pid, caption, 1)
            return frame and [(role, name) for role, name, _, _ in at.controls(frame)] == expected and frame
        found = at.wait_for(read, 8)
        check(bool(found), f"{caption}: read as a frame with its named controls while Fast runs")

    write_settings(os.path.join(folder, "s", "ss.dat"))
    program = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", stdout=session.output("program.log"),
                               stderr=subprocess.STDOUT,
                               env=dict(environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    try:
        up = focus_comes_to(session, MAIN, 30)
        check(up is not None, "the main window comes up with the focus")
        if not up:
            return
        time.sleep(0.5)
        session.keys(*["Tab"] * TABS_TO_FAST, "space")  # ファスト
        at.spin(3)
        window_read(program.pid, "ノルヴァン+α", MAIN_CONTROLS)
        session.swaymsg(f'[pid={program.pid} title="{MAIN}"] focus')
        focus_comes_to(session, MAIN)
        session.keys(*["Tab"] * TABS_FAST_TO_SETTINGS, "space")  # 設定
        check(focus_comes_to(session, SETTINGS) is not None, "設定 opens the settings window with the focus")
        window_read(program.pid, "設定・・・ノルヴァン＋α0.8", SETTINGS_CONTROLS)
    finally:
        program.terminate()
        if exit_code(program, 10) is None:
            program.kill()


def session_main(args):
    work = tempfile.mkdtemp(prefix="mirufeza-wl-im.")
    home = os.path.join(work, "home")
    session = Session(work, args.framework, args.log)
    try:
        folder = os.path.join(work, "program")
        os.makedirs(os.path.join(folder, "s"))
        shutil.copy2(args.program, os.path.join(folder, "mirufeza"))
        os.makedirs(os.path.join(home, "config"))
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                          XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                          GSETTINGS_BACKEND="memory")
        session.environment.update(os.environ, XDG_RUNTIME_DIR=session.runtime)
        if args.screen_reader:
            # The accessibility bus of the session, before anything asks for it.
            from mirufeza_e2e import atspi as at
            session.accessibility = at.AccessibilityBus().__enter__()
        check(session.start_sway(), "sway comes up")
        framework = session.start_framework(home)
        check(framework is not None, f"{args.framework} with mozc comes up")
        if framework is None:
            return
        environment = dict(session.environment, QT_QPA_PLATFORM="wayland", **framework)
        if args.log:
            environment.update(QT_LOGGING_RULES="qt.qpa.input*=true", WAYLAND_DEBUG="client")
        if args.screen_reader:
            read_windows(session, folder, environment)
            return
        session.key_gap = args.key_gap
        right = run(session, folder, environment, args)
        print(f"     {args.framework}: {right} of {args.words} words stored right"
              f" ({'idle' if args.idle else 'while Fast runs'})", flush=True)
        check(right == args.words, f"every word typed through {args.framework} is stored as converted")
    finally:
        session.stop()
        if getattr(session, "accessibility", None):
            session.accessibility.__exit__(None, None, None)
        stop_mozc_servers(home)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--framework", choices=("ibus", "fcitx5"), default="ibus")
    parser.add_argument("--words", type=int, default=12)
    parser.add_argument("--idle", action="store_true")
    parser.add_argument("--screen-reader", action="store_true")
    parser.add_argument("--key-gap", type=float, default=0)
    parser.add_argument("--log")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("program")
    args = parser.parse_args()
    if args.inner:
        session_main(args)
        return outcome()
    program = os.path.abspath(args.program)
    if args.log:
        os.makedirs(args.log, exist_ok=True)
    with accounts.reachable_copy(program, HERE, "mirufeza-wl-im-run.") as (holder, copy, scripts):
        command = ["dbus-run-session", "--", "/usr/bin/python3", os.path.join(scripts, os.path.basename(__file__)),
                   "--inner", "--framework", args.framework, "--words", str(args.words)]
        if args.idle:
            command.append("--idle")
        if args.screen_reader:
            command.append("--screen-reader")
        if args.key_gap:
            command += ["--key-gap", str(args.key_gap)]
        if args.log:
            command += ["--log", os.path.abspath(args.log)]
        command.append(copy)
        return accounts.run_in_copy(command, holder, args.log)


if __name__ == "__main__":
    sys.exit(main())
