#!/usr/bin/env python3
"""What the user does while the fast tick blocks, as the user sees it under the private X session of
xvfb-session.sh --framebuffer (Xvfb + openbox; the screen read from Xvfb's own file, fast enough to
see a word that stands for one refresh):

1. ファスト clicked in a fast tick's pause, after a display mode hid the display window: the window
   is back in its own colour while the next tick's blank stands, and that tick's word flashes on
   it (the words differ in width, so the first word seen tells which tick drew it).
2. 終了 clicked in the pause: the tick in progress stores its position, then the program ends with
   exit code 0; no further tick stores one.
3. The colour dialog belongs to the settings window and asks for no minimise or maximise; when
   openbox minimises it all the same (with the settings window, or itself), a click on the main
   window brings it back, and the program answers again.
4. ファスト and スロー clicked in turn, 20 times inside one pause: the display window, hidden and shown
   again by each click, is on the screen afterwards.

Usage: tick_input_e2e.py [--trials N] [--quits N] [--quit-offsets MS,...] [--alternations N]
       [--parts display,quit,dialog,alternate]
       <path of the built mirufeza>"""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, indicator
from mirufeza_e2e.program import (BLUE, DISPLAY, FAST_AGE, MAIN, RED, SETTINGS, WHITE, PositionWrites, entry,
                                  exit_code, quit_program, settings_entries, start)
from mirufeza_e2e.x11 import (Framebuffer, Pointer, client_origin, click_now, map_state, press, press_key, restore, run,
                              window, windows, xprop)

# Three words of very different widths: the first word seen after a click tells which tick drew it.
WORDS = {b"1": b"W", b"2": b"W" * 12, b"3": b"W" * 6}
NEXT = {b"3": b"1", b"1": b"2", b"2": b"3"}
BLANK = "　".encode("cp932") * 18


def make_folder(program):
    folder = tempfile.mkdtemp(prefix="mirufeza-tick-input.")
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    os.mkdir(os.path.join(folder, "s"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(b"[moji]\r\n1=" + WORDS[b"1"] + b"\r\n2=" + WORDS[b"2"] + b"\r\n3=" + WORDS[b"3"] + b"\r\n4=" + BLANK
                + f"\r\n[jun]\r\n1=3\r\n[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n".encode())
    return folder


def start_fast(folder):
    """The program started from the folder with ファスト pressed and the main window brought back;
    returns the process and the main window."""
    process = start(folder)
    main_window = window(MAIN, process.pid)
    check(main_window is not None, "the main window comes up")
    press(main_window, centre(MAIN_CONTROLS["Button2"]))  # ファスト
    restore(main_window)
    return process, main_window


def remove_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(folder + ".home", ignore_errors=True)


def position(folder):
    return entry(settings_entries(folder), "jun", "1")


def next_fast_write(writes, since, seconds=5):
    """The moment of the first fast tick's write after `since`, or None."""
    found = wait_for(lambda: [w for w in writes.after(since) if w[1] >= FAST_AGE], seconds)
    return found[0][0] if found else None


def word_by_width(rightmost, left):
    """Which word's ink ends at x = rightmost in a window whose client starts at x = left."""
    widths = {key: len(word) for key, word in WORDS.items()}  # in letters: 1, 12, 6
    letter = 21  # about a bold W of the display font
    return min(widths, key=lambda key: abs((rightmost - left) - widths[key] * letter))


def display_shown_by_fast(folder, pid, main_window, writes, framebuffer, mode):
    """One trial of part 1: a display mode hides the display window, ファスト is clicked 300 ms into
    a fast tick's pause. Returns (background while the next blank stands, key of the word due,
    key of the first word seen), or None when the ticks did not run."""
    press(main_window, indicator(MAIN_CONTROLS[mode]))
    if not wait_for(lambda: not windows(DISPLAY, pid), 5):
        return None
    pause_start = next_fast_write(writes, time.monotonic())
    if pause_start is None:
        return None
    time.sleep(max(0.0, pause_start + 0.3 - time.monotonic()))
    clicked = time.monotonic()
    click_now(main_window, centre(MAIN_CONTROLS["Button2"]))  # ファスト
    returned = next_fast_write(writes, clicked)  # the tick in progress stored its position
    display = window(DISPLAY, pid, 3)
    if returned is None or display is None:
        return None
    due = NEXT[position(folder)]
    x, y, w, h = client_origin(display)
    background, seen = None, None
    end = returned + 2.5
    while time.monotonic() < end and seen is None:
        if background is None and time.monotonic() >= returned + 0.6:
            background = framebuffer.pixel(x + w - 8, y + h - 8)  # a corner no text reaches
        rightmost = framebuffer.rightmost((255, 0, 0), x, y, w, range(4, 24, 2))
        if rightmost is not None:
            seen = word_by_width(rightmost, x)
        time.sleep(0.002)
    return background, due, seen


def part_display(program, trials):
    folder = make_folder(program)
    framebuffer = Framebuffer()
    writes = PositionWrites(os.path.join(folder, "s", "ss.dat"))
    try:
        process, main_window = start_fast(folder)
        modes = ("RadioButton1", "RadioButton2")  # 時計表示, PC起動時間: words at their normal size
        for n in range(trials):
            result = display_shown_by_fast(folder, process.pid, main_window, writes, framebuffer, modes[n % 2])
            check(result is not None, f"trial {n + 1}: the fast ticks run and the display window comes back")
            if result is None:
                continue
            background, due, seen = result
            check(background == (255, 255, 255),
                  f"trial {n + 1}: the display window shows its white while the next tick's blank stands "
                  f"(seen {background})")
            check(seen == due, f"trial {n + 1}: the first word on it is the next tick's, word {due.decode()} "
                  f"(seen {seen.decode() if seen else 'none'})")
            restore(main_window)
        quit_program(process, main_window, "終了 ends the program with exit code 0")
    finally:
        writes.stop()
        framebuffer.close()
        remove_folder(folder)


def part_quit(program, quits, offsets):
    """Part 2: 終了 pressed and released (100 ms later) at these points of a fast tick's pause (in
    seconds), in turn: the tick in progress stores its position, no tick after it does, and the
    program ends. (That the quit stops a tick that falls due just as the release comes in, when
    the tick itself handles the release, is held by the widget tests: over X the moment is a few
    milliseconds wide.) A tick's write within 5 ms of the release cannot be told from one of the
    tick before, and such a trial does not count."""
    extra = told = 0
    pointer = Pointer()
    for n in range(quits):
        offset = offsets[n % len(offsets)]
        folder = make_folder(program)
        writes = PositionWrites(os.path.join(folder, "s", "ss.dat"))
        try:
            process, main_window = start_fast(folder)
            pointer.move(main_window, centre(MAIN_CONTROLS["Button3"]))  # 終了
            pause_start = next_fast_write(writes, time.monotonic())
            check(pause_start is not None, f"quit {n + 1}: the fast ticks run")
            if pause_start is None:
                process.kill()
                continue
            time.sleep(max(0.0, pause_start + offset - 0.1 - time.monotonic()))
            pointer.button(True)
            time.sleep(max(0.0, pause_start + offset - time.monotonic()))
            pointer.button(False)
            released = time.monotonic()
            code = exit_code(process, 10)
            ended = time.monotonic()
            if code is None:
                process.kill()
            after = [w[0] - released for w in writes.after(released)]
            print(f"     quit {n + 1}, released {offset * 1000:.0f} ms into the pause: writes after the release at "
                  f"{[round(t * 1000) for t in after]} ms, ended {(ended - released) * 1000:.0f} ms after it",
                  flush=True)
            check(code == 0, f"quit {n + 1}: the program ends with exit code 0 ({code})")
            if after and after[0] < 0.005:
                continue
            told += 1
            check(len(after) <= 1, f"quit {n + 1}: no tick stores a position after the one in progress "
                  f"({len(after)} writes after the release)")
            extra += len(after) > 1
        finally:
            writes.stop()
            remove_folder(folder)
    pointer.close()
    print(f"     {extra} of {told} quits were followed by a further tick", flush=True)


def part_alternate(program, trials, clicks=20):
    """Part 4: ファスト and スロー clicked in turn, 20 clicks inside one fast pause: each hides the
    display window and shows it again, and when the ticks go on it is on the screen."""
    for n in range(trials):
        folder = make_folder(program)
        writes = PositionWrites(os.path.join(folder, "s", "ss.dat"))
        pointer = Pointer()
        try:
            process, main_window = start_fast(folder)
            pause_start = next_fast_write(writes, time.monotonic())
            check(pause_start is not None, f"alternating {n + 1}: the fast ticks run")
            if pause_start is None:
                process.kill()
                continue
            time.sleep(max(0.0, pause_start + 0.1 - time.monotonic()))
            for k in range(clicks):
                pointer.move(main_window, centre(MAIN_CONTROLS["Button2" if k % 2 == 0 else "Button1"]))
                pointer.button(True)
                time.sleep(0.01)
                pointer.button(False)
                time.sleep(0.02)
            clicked = time.monotonic()
            # The clicks are handled when the tick in progress returns; the last, スロー, runs the
            # slow ticks, which the display window shows.
            check(next_fast_write(writes, pause_start + 0.05) is not None, f"alternating {n + 1}: the tick returns")
            time.sleep(max(0.0, clicked + 1.5 - time.monotonic()))
            shown = wait_for(lambda: any(map_state(w) == "IsViewable" for w in
                                         run("xdotool", "search", "--all", "--pid", str(process.pid), "--name",
                                             DISPLAY).split()), 4)
            check(shown is not None, f"alternating {n + 1}: after {clicks} clicks the display window is on the screen")
            quit_program(process, main_window, f"alternating {n + 1}: 終了 ends the program with exit code 0")
        finally:
            pointer.close()
            writes.stop()
            remove_folder(folder)


def dialog_window(pid, known):
    """The program's visible window that is none of the known ones."""
    def other():
        found = [w for w in run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "")
                 .split() if w not in known]
        return found[0] if found else None
    return wait_for(other, 5)


def viewable(wid):
    return map_state(wid) == "IsViewable"


def part_color_dialog(program):
    folder = make_folder(program)
    try:
        process = start(folder)
        main_window = window(MAIN, process.pid)
        check(main_window is not None, "the main window comes up")
        press(main_window, centre(MAIN_CONTROLS["Button4"]))  # 設定
        settings = window(SETTINGS, process.pid)
        check(settings is not None, "設定 shows the settings window")
        press(settings, centre(SETTINGS_CONTROLS["Button3"]))  # 文字色（上）
        dialog = dialog_window(process.pid, {main_window, settings})
        check(dialog is not None, "文字色（上） opens the colour dialog")
        if dialog is None:
            process.kill()
            return
        owner = re.search(r"window id # (0x[0-9a-f]+)", xprop(dialog, "WM_TRANSIENT_FOR"))
        check(owner is not None and int(owner.group(1), 16) == int(settings),
              f"the dialog belongs to the settings window ({xprop(dialog, 'WM_TRANSIENT_FOR').strip()})")
        # The Motif hints: flags, functions, decorations. Openbox keeps a minimise of its own for
        # every dialog whatever these say.
        hints = [int(n, 16) for n in re.findall(r"0x[0-9a-f]+", xprop(dialog, "_MOTIF_WM_HINTS"))]
        minimise_or_maximise = (0x08 | 0x10, 0x20 | 0x40)  # functions, decorations
        check(len(hints) == 5 and hints[0] & 0x3 == 0x3 and not hints[1] & minimise_or_maximise[0]
              and not hints[2] & minimise_or_maximise[1],
              f"the dialog asks for no minimise or maximise ({xprop(dialog, '_MOTIF_WM_HINTS').strip()})")

        # Minimised anyway, through the window manager: with the settings window, and by itself.
        for what, minimised in (("the settings window", settings), ("the dialog", dialog)):
            run("xdotool", "windowminimize", minimised)
            gone = wait_for(lambda: not viewable(dialog), 2)
            print(f"     minimising {what} {'took' if gone else 'left'} the dialog off the screen", flush=True)
            press(main_window, (8, 8))  # a click on the main window, where it has no control
            check(wait_for(lambda: viewable(dialog), 3) is not None,
                  f"after minimising {what}, a click on the main window brings the dialog back")
        press_key(dialog, "Escape")
        check(wait_for(lambda: not viewable(dialog), 3) is not None, "Escape closes the dialog")
        quit_program(process, main_window, "then 終了 ends the program with exit code 0")
    finally:
        remove_folder(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=3)
    parser.add_argument("--quits", type=int, default=3)
    parser.add_argument("--quit-offsets", default="300,600,900", help="releases, ms into the pause")
    parser.add_argument("--alternations", type=int, default=3)
    parser.add_argument("--parts", default="display,quit,dialog,alternate")
    parser.add_argument("program")
    args = parser.parse_args()
    parts = args.parts.split(",")
    if "display" in parts:
        part_display(args.program, args.trials)
    if "quit" in parts:
        part_quit(args.program, args.quits, [int(o) / 1000 for o in args.quit_offsets.split(",")])
    if "dialog" in parts:
        part_color_dialog(args.program)
    if "alternate" in parts:
        part_alternate(args.program, args.alternations)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
