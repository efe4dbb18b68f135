#!/usr/bin/env python3
"""Words typed through a Japanese input method (mozc under fcitx5 or ibus) into the settings
window while the fast ticks run are stored exactly. Each word as a person types it: click the
field, Ctrl+A, BackSpace, the romaji at 80 ms a key, space to convert, Return to commit; 設定完了
after each three. The stored bytes are compared with the code page 932 of the conversion.

mozc's server refuses to run as root, so the whole session (Xvfb with openbox, a private D-Bus
session, the input method, the program) runs as the unprivileged user "nobody" when started as
root.

Usage: input_method_e2e.py [--framework fcitx5|ibus] [--words N] [--runs N] [--idle] [--mozc-first]
                           [--log DIR] <path of the built mirufeza>
mozc is switched on with 半角/全角 in the first field as the first batch begins, while the ticks
run; --mozc-first does it before Fast is pressed. --idle types with no tick running; --log keeps
the framework's log, the bus traffic and Qt's input-method messages in DIR. --compositions then
checks, still while the ticks run, that a composition cancelled with Escape is not stored, that a
composition lands only in the field where it was typed when another field is clicked, and that a
character code page 932 cannot hold (mozc's ゔ) is left out and the rest stored. Prints each word
typed and what was stored."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from mirufeza_e2e import accounts  # noqa: E402
from mirufeza_e2e.checks import check, outcome, wait_for  # noqa: E402
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, in_text  # noqa: E402
from mirufeza_e2e.program import MAIN, SETTINGS, BLUE, RED, WHITE, entry, exit_code  # noqa: E402
from mirufeza_e2e.x11 import SESSION, click, restore, run, window  # noqa: E402

# Romaji and mozc's first conversion of it on a fresh dictionary.
WORDS = [("hana", "花"), ("tsuki", "月"), ("sakura", "桜"), ("kanji", "感じ"), ("nihongo", "日本語"),
         ("toukyou", "東京"), ("yama", "山"), ("mizu", "水"), ("sora", "空"), ("umi", "海"),
         ("hoshi", "星"), ("yuki", "雪")]
FIELDS = ("Edit2", "Edit3", "Edit4")
KEY_DELAY_MS = 80


def write_settings(path):
    with open(path, "wb") as f:
        f.write(b"[moji]\r\n1=abc\r\n2=def\r\n3=ghi\r\n4=" + "　".encode("cp932") * 6
                + f"\r\n[jun]\r\n1=3\r\n[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
                .encode())


def keys(*names, delay=KEY_DELAY_MS):
    run("xdotool", "key", "--delay", str(delay), *names)


def has_owner(name):
    """Whether a bus name is taken (asking fcitx5-remote would start a second fcitx5 by activation)."""
    answer = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", f"string:{name}")
    return "boolean true" in answer


def start_framework(framework, home, log):
    """Starts the input method inside this session; returns its processes and the environment the
    program needs, or None when it did not come up."""
    out = open(os.path.join(log, f"{framework}.log"), "w") if log else subprocess.DEVNULL
    if framework == "fcitx5":
        config = os.path.join(home, "config", "fcitx5")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "profile"), "w") as f:
            f.write("[Groups/0]\nName=Default\nDefault Layout=jp\nDefaultIM=mozc\n\n"
                    "[Groups/0/Items/0]\nName=keyboard-jp\nLayout=\n\n"
                    "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n")
        command = ["fcitx5", "--disable=wayland,notificationitem"]
        if log:
            command.append("--verbose=*=5")
        processes = [subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT)]
        up = wait_for(lambda: has_owner("org.fcitx.Fcitx5"), 20)
        time.sleep(1)
        return (processes, dict(QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx")) if up else None
    command = ["ibus-daemon", "--xim", "--panel=disable", "--config=disable"]
    if log:
        command.append("--verbose")
    processes = [subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT)]

    def engine_set():
        # "ibus engine NAME" fails in its exit code even when it sets the engine: ask again.
        subprocess.run(["ibus", "engine", "mozc-jp"], capture_output=True)
        return run("ibus", "engine").strip() == "mozc-jp"
    up = wait_for(engine_set, 20)
    time.sleep(1)
    return (processes, dict(QT_IM_MODULE="ibus", XMODIFIERS="@im=ibus")) if up else None


def switch_mozc_on():
    """Presses 半角/全角 on a Japanese keyboard: xdotool would otherwise map the key for a moment
    only, and a program busy in a tick reads the key after the mapping is gone. (ibus may set
    its own layout as its engine starts.)"""
    def japanese_keyboard():
        if "Zenkaku_Hankaku" in run("xmodmap", "-pke"):
            return True
        run("setxkbmap", "-layout", "jp")
        return False
    if not wait_for(japanese_keyboard, 5):
        check(False, "the keyboard has 半角/全角")
    keys("Zenkaku_Hankaku")


def settings_window(main_window, pid):
    """Brings the main window back and opens the settings window with 設定."""
    restore(main_window)
    click(main_window, centre(MAIN_CONTROLS["Button4"]))
    found = window(SETTINGS, pid)
    if found:
        restore(found)
    return found


def type_word(settings, field, romaji):
    click(settings, in_text(SETTINGS_CONTROLS[field]))
    keys("ctrl+a", "BackSpace")
    keys(*romaji)
    keys("space", "Return")


def stored_words(path):
    with open(path, "rb") as f:
        data = f.read()
    return [entry(data, "moji", key) for key in ("1", "2", "3")]


def settings_closed(pid):
    """Waits until the settings window has closed: 設定完了 closes it once the words are written.
    (A single search can miss a window that is there.)"""
    def gone():
        for _ in range(3):
            if run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", SETTINGS).split():
                return False
            time.sleep(0.1)
        return True
    return wait_for(gone, 15)


def store(settings, pid):
    """Presses 設定完了 and waits until the settings window has closed."""
    time.sleep(0.5)
    click(settings, centre(SETTINGS_CONTROLS["Button2"]))
    check(settings_closed(pid), "設定完了 closes the settings window")


def composition_checks(main_window, pid, path):
    """With mozc on: a cancelled composition, a click on another field during a composition, and a
    character code page 932 cannot hold, each stored with 設定完了."""
    kana = "かんじ".encode("cp932")
    before = stored_words(path)
    settings = settings_window(main_window, pid)
    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[0]]))
    keys("End", *"kanji", "Escape", "Tab")
    store(settings, pid)
    check(stored_words(path) == before, f"a composition cancelled with Escape is not stored ({stored_words(path)})")

    settings = settings_window(main_window, pid)
    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[0]]))
    keys("End", *"kanji")
    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[2]]))
    store(settings, pid)
    after = stored_words(path)
    check(after == [before[0] + kana, before[1], before[2]],
          f"a composition lands only in the field where it was typed ({after})")

    settings = settings_window(main_window, pid)
    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[1]]))
    keys("ctrl+a", "BackSpace", *"vaiorinn", "Return")
    store(settings, pid)
    check(stored_words(path)[1] == "ぁいおりん".encode("cp932"),
          f"ゔ is left out of ゔぁいおりん, the rest is stored ({stored_words(path)})")


def stop_mozc_servers(home):
    """Ends the mozc servers this session started: the engine starts its server detached, and it
    would outlive the session. Only those whose home is this session's."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() != "mozc_server":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"HOME={home}".encode() not in f.read().split(b"\0"):
                    continue
            os.kill(int(pid), signal.SIGTERM)
        except OSError:
            continue


def session(args):
    """Inside the private X and D-Bus session, as the unprivileged user."""
    folder = tempfile.mkdtemp(prefix="mirufeza-im.")
    home = folder + ".home"
    log = args.log
    processes = []
    try:
        shutil.copy2(args.program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        path = os.path.join(folder, "s", "ss.dat")
        os.makedirs(os.path.join(home, "config"))
        os.environ.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                          XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                          GSETTINGS_BACKEND="memory")
        if log:
            processes.append(subprocess.Popen(["dbus-monitor", "--session"],
                                              stdout=open(os.path.join(log, "bus.log"), "w"),
                                              stderr=subprocess.DEVNULL))
        started = start_framework(args.framework, home, log)
        check(started is not None, f"{args.framework} with mozc comes up")
        if not started:
            return
        processes += started[0]
        environment = dict(os.environ, **started[1])
        if log:
            environment["QT_LOGGING_RULES"] = "qt.qpa.input.methods*=true"
        right = 0
        for run_number in range(args.runs):
            write_settings(path)
            program_log = open(os.path.join(log, f"program{run_number}.log"), "w") if log else None
            program = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", env=environment,
                                       stderr=program_log)
            main_window = window(MAIN, program.pid)
            check(main_window is not None, "the main window comes up")
            if not main_window:
                program.kill()
                return
            switched = False
            if args.mozc_first:
                # mozc on before the ticks start, in the settings window closed again unchanged.
                settings = settings_window(main_window, program.pid)
                if settings:
                    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[0]]))
                    switch_mozc_on()
                    store(settings, program.pid)
                    switched = True
            if not args.idle:
                restore(main_window)
                click(main_window, centre(MAIN_CONTROLS["Button2"]))  # ファスト
                time.sleep(1.5)
            words = [WORDS[i % len(WORDS)] for i in range(args.words)]
            for first in range(0, len(words), 3):
                settings = settings_window(main_window, program.pid)
                check(settings is not None, "設定 opens the settings window")
                if not settings:
                    break
                if not switched:
                    # mozc on, once: the input context keeps its state.
                    click(settings, in_text(SETTINGS_CONTROLS[FIELDS[0]]))
                    switch_mozc_on()
                    switched = True
                batch = words[first:first + 3]
                for field, (romaji, _) in zip(FIELDS, batch):
                    type_word(settings, field, romaji)
                store(settings, program.pid)
                with open(path, "rb") as f:
                    data = f.read()
                for field, key, (romaji, word) in zip(FIELDS, ("1", "2", "3"), batch):
                    stored = entry(data, "moji", key)
                    shown = stored.decode("cp932", "replace") if stored is not None else None
                    good = stored == word.encode("cp932")
                    right += good
                    print(f"     {romaji:8} -> {shown!r} {'right' if good else 'WRONG, expected ' + word}",
                          flush=True)
            if args.compositions:
                composition_checks(main_window, program.pid, path)
            restore(main_window)
            click(main_window, centre(MAIN_CONTROLS["Button3"]))  # 終了
            code = exit_code(program, 15)
            if code is None:
                program.kill()
            check(code == 0, f"終了 ends the program ({code})")
        total = args.words * args.runs
        print(f"     {args.framework}: {right} of {total} words stored right"
              f" ({'idle' if args.idle else 'while Fast runs'})", flush=True)
        check(right == total, f"every word typed through {args.framework} is stored as converted")
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        stop_mozc_servers(home)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--framework", choices=("fcitx5", "ibus"), default="fcitx5")
    parser.add_argument("--words", type=int, default=6)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--idle", action="store_true")
    parser.add_argument("--mozc-first", action="store_true")
    parser.add_argument("--compositions", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("program")
    args = parser.parse_args()
    if args.inner:
        session(args)
        return outcome()
    # The session, as the unprivileged user when we are root: Xvfb with openbox (xvfb-session.sh),
    # a private D-Bus session inside it, then this script again.
    program = os.path.abspath(args.program)
    if args.log:
        os.makedirs(args.log, exist_ok=True)
    with accounts.reachable_copy(program, HERE, "mirufeza-im-run.") as (holder, copy, scripts):
        command = [os.path.join(scripts, os.path.basename(SESSION)), "--", "dbus-run-session", "--",
                   "/usr/bin/python3", os.path.join(scripts, os.path.basename(__file__)), "--inner",
                   "--framework", args.framework, "--words", str(args.words), "--runs", str(args.runs)]
        if args.idle:
            command.append("--idle")
        if args.mozc_first:
            command.append("--mozc-first")
        if args.compositions:
            command.append("--compositions")
        if args.log:
            command += ["--log", os.path.abspath(args.log)]
        command.append(copy)
        return accounts.run_in_copy(command, holder, args.log)


if __name__ == "__main__":
    sys.exit(main())
