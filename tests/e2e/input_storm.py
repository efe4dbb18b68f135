#!/usr/bin/env python3
"""A seeded storm of what a user does while the program ticks, inside an X session with openbox:
clicks on every button of the main and the settings window (スロー, ファスト, the modes, 設定, the
word fields, 設定完了, the colour buttons), keys (letters, Tab, Return, Escape), the window
manager's close of the settings window and of the colour dialog, its minimise of any window (the
colour dialog included), and turns to another window, at random moments (many inside a fast
tick's pause).
After each run: the program has not ended by itself, nothing but a word typed is stored as a word
and every line of the settings file is whole, the program still answers (Escape closes any
dialog, then 終了 ends it with exit code 0) and the checkers reported nothing.
scripts/input-storm runs it.
Usage: input_storm.py [--runs N] [--steps N] [--seed S] <path of mirufeza>"""
import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, in_text, indicator
from mirufeza_e2e.program import MAIN, SETTINGS, exit_code, settings_entries, start
from mirufeza_e2e.x11 import click_now, restore, run, window, windows

DIALOG = "^(色を選択|Select Color)$"
LETTERS = "abcxyz"


def write_settings(folder):
    os.mkdir(os.path.join(folder, "s"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(b"[moji]\r\n1=Apple\r\n2=Pear\r\n3=Plum\r\n4=" + "　".encode("cp932") * 18
                + b"\r\n[jun]\r\n1=3\r\n[iroH]\r\n1=16777215\r\n[iroM]\r\n1=255\r\n[iroJ]\r\n1=16711680\r\n")


def visible(name, pid):
    found = windows(name, pid)
    return found[0] if found else None


def step(rng, pid, main_window):
    """One thing the user does; returns its name."""
    settings, dialog = visible(SETTINGS, pid), visible(DIALOG, pid)
    choice = rng.random()
    if choice < 0.35:
        name = rng.choice(["Button1", "Button2", "Button4", "RadioButton1", "RadioButton2", "RadioButton3"])
        bounds = MAIN_CONTROLS[name]
        run("xdotool", "windowactivate", main_window)
        click_now(main_window, indicator(bounds) if name.startswith("Radio") else centre(bounds))
        return f"main {name}"
    if choice < 0.6 and settings:
        name = rng.choice(list(SETTINGS_CONTROLS))
        bounds = SETTINGS_CONTROLS[name]
        run("xdotool", "windowactivate", settings)
        click_now(settings, in_text(bounds) if name.startswith("Edit") else centre(bounds))
        return f"settings {name}"
    if choice < 0.78:
        key = rng.choice(list(LETTERS) + ["Tab", "Return", "Escape", "BackSpace"])
        run("xdotool", "key", key)
        return f"key {key}"
    if choice < 0.86:
        target = rng.choice([w for w in (main_window, settings, dialog) if w])
        run("xdotool", "windowminimize", target)
        return "minimise"
    if choice < 0.92 and (settings or dialog):
        # What Alt+F4 does, sent to the window itself: a key could reach the main window when the
        # window manager does not give the window the focus, and there it ends the program.
        target = rng.choice([w for w in (settings, dialog) if w])
        run("wmctrl", "-i", "-c", target)
        return "close " + ("settings" if target == settings else "dialog")
    run("xdotool", "windowactivate", main_window)
    return "turn to the main window"


def settle_and_quit(process, main_window, pid):
    """Closes whatever dialog is up, then 終了; the exit code, or None if the program does not
    answer."""
    for _ in range(20):
        dialog = visible(DIALOG, pid)
        if not dialog:
            break
        run("xdotool", "windowactivate", dialog, "key", "Escape")
        time.sleep(0.5)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and process.poll() is None:
        restore(main_window)
        click_now(main_window, centre(MAIN_CONTROLS["Button3"]))
        code = exit_code(process, 3)
        if code is not None:
            return code
        # An error box or a dialog that came back: answer it and try again.
        run("xdotool", "key", "Escape")
    return process.poll()


def whole_settings(data):
    """Every line a section header or key=value, each ended by CR LF."""
    return data.endswith(b"\r\n") and all(
        re.fullmatch(rb"\[[^\]\r\n]*\]|[^=\r\n]+=[^\r\n]*", line) for line in data[:-2].split(b"\r\n"))


def storm(program, seed, steps):
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(prefix="mirufeza-storm.")
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    write_settings(folder)
    done = []
    try:
        process = start(folder)  # a checker's report ends it (the test build halts on the first)
        main_window = window(MAIN, process.pid)
        if main_window is None:
            check(False, f"seed {seed}: the main window comes up")
            return
        for _ in range(steps):
            done.append(step(rng, process.pid, main_window))
            time.sleep(rng.choice([0.05, 0.2, 0.4, 0.7, 1.0, 1.3]))
            if process.poll() is not None:
                break
        alive = process.poll() is None
        check(alive, f"seed {seed}: the program has not ended by itself (exit {process.poll()} after "
                     f"{len(done)} steps: {done[-3:]})")
        code = settle_and_quit(process, main_window, process.pid) if alive else process.poll()
        if code is None:
            process.kill()
            process.wait()
        check(not alive or code == 0, f"seed {seed}: the program still answers: 終了 ends it with 0 ({code})")
        data = settings_entries(folder)
        check(whole_settings(data), f"seed {seed}: every line of the settings file is whole")
        words = re.findall(rb"^[123]=(.*)\r$", data.split(b"[jun]")[0], re.M)
        # The words of the file and the letters typed, 35 bytes at most: nothing else reached them.
        check(len(words) == 3 and all(re.fullmatch(rb"[A-Za-z]{0,35}", w) for w in words),
              f"seed {seed}: the words are what was typed ({words})")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)
    print(f"     seed {seed}: {len(done)} steps, {sum(1 for d in done if 'Button2' in d)} ファスト, "
          f"{sum(1 for d in done if d == 'minimise')} minimises", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--steps", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("program")
    args = parser.parse_args()
    for n in range(args.runs):
        storm(os.path.abspath(args.program), args.seed + n, args.steps)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
