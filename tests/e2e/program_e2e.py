#!/usr/bin/env python3
"""The whole program as a person uses it, under the private X session of xvfb-session.sh:
start-up, typing words into the settings window, Slow, clock mode, Fast, Quit, the colour
dialog's custom colours from one run to the next, and the error box of a read-only settings file.
The user's home and configuration folders are empty temporary ones; the configuration folder must
stay empty. Drives a temporary copy of the program's folder with xdotool and
reads pixels from screenshots. Usage: program_e2e.py <path of the built mirufeza>"""
import os
import re
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, in_text, indicator
from mirufeza_e2e.pixels import differing, pixels_of
from mirufeza_e2e.program import (BLUE, BOX, DISPLAY, MAIN, RED, SETTINGS, WHITE, entry, files_below, quit_program,
                                  settings_entries, start)
from mirufeza_e2e.x11 import (click, grab, map_keys, map_state, net_wm_states, outer_limits, outer_size, restore,
                              run, size_limits, window, windows, xprop)

WORDS = ["Apple", "日本語です", "猫"]


def check_one_taskbar_entry(wid, what):
    """A window other than the main window stays out of taskbars and pagers."""
    states = net_wm_states(wid)
    check({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= states,
          f"{what} has no taskbar or pager entry: {sorted(states)}")


def color_dialog(folder, add_custom):
    """Starts the program, opens the colour dialog of the background colour and grabs it; with
    add_custom, adds the preselected colour to the custom colours and grabs it again, and
    confirms. Then quits. The shots."""
    process = start(folder)
    main_window = window(MAIN, process.pid)
    click(main_window, centre(MAIN_CONTROLS["Button4"]))
    settings_window = window(SETTINGS, process.pid)
    click(settings_window, centre(SETTINGS_CONTROLS["Button1"]))  # 背景色選択
    time.sleep(1.0)
    dialog = run("xdotool", "getactivewindow").strip()
    shots = [grab(dialog)]
    if add_custom:
        run("xdotool", "key", "alt+a")  # カスタムカラーに追加(&A)
        time.sleep(0.5)
        shots.append(grab(dialog))
        run("xdotool", "key", "Return")  # OK
    else:
        run("xdotool", "key", "Escape")
    time.sleep(0.5)
    quit_program(process, main_window, "Quit ends the program with exit code 0 after the colour dialog")
    return shots


def check_display_frame(display):
    """The display window's frame offers moving and resizing only, and its outer size limits are
    the layout's (443 x 86 at least, 990 wide at most) before, during and after a maximise."""
    hints = xprop(display, "_MOTIF_WM_HINTS")
    check(re.search(r"= 0x3, 0x6, 0xe, 0x0, 0x0\b", hints) is not None,
          f"the display window asks for a title, border and handles, moving and resizing: {hints.strip()}")
    before = outer_limits(display)
    size_before = outer_size(display)
    check(before == (443, 86, 990), f"the display window's outer limits are the layout's: {before}")
    check(size_before == (443, 86), f"the display window is 443 x 86 outside: {size_before}")
    hints_before = size_limits(display)
    run("wmctrl", "-i", "-r", display, "-b", "add,maximized_vert,maximized_horz")
    wait_for(lambda: {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"} <= net_wm_states(display), 5)
    time.sleep(0.5)
    during = outer_limits(display)
    check(during == (443, 86, 990), f"maximised, the outer limits are still the layout's: {during}")
    check(outer_size(display)[0] <= 990, f"maximised, it is no wider than 990 outside: {outer_size(display)}")
    run("wmctrl", "-i", "-r", display, "-b", "remove,maximized_vert,maximized_horz")
    wait_for(lambda: not {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"} & net_wm_states(display), 5)
    time.sleep(0.5)
    check(size_limits(display) == hints_before,
          f"back from the maximise, WM_NORMAL_HINTS are what they were: {size_limits(display)} {hints_before}")
    check(outer_limits(display) == before, f"and so are the outer limits: {outer_limits(display)}")
    check(outer_size(display) == size_before, f"and the outer size: {outer_size(display)}")


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="mirufeza-e2e.")
    try:
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
            f.write(f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n".encode())

        process = start(folder)
        main_window = window(MAIN, process.pid)
        check(main_window is not None, "the main window comes up")
        time.sleep(0.5)
        shown = run("xdotool", "search", "--onlyvisible", "--name", ".").split()
        names = [run("xdotool", "getwindowname", w).strip() for w in shown]
        check([n for n in names if n] == ["ノルヴァン+α"], f"only the main window is on screen: {names}")

        # Settings, three words, "設定完了".
        map_keys("".join(WORDS))
        click(main_window, centre(MAIN_CONTROLS["Button4"]))
        settings_window = window(SETTINGS, process.pid)
        check(settings_window is not None, "Settings brings up the settings window")

        # One taskbar entry: the main window's, named by the application's title when minimised.
        check_one_taskbar_entry(settings_window, "the settings window")
        check("_NET_WM_STATE_SKIP_TASKBAR" not in net_wm_states(main_window),
              "the main window is the program's taskbar entry")
        for name in ("WM_ICON_NAME", "_NET_WM_ICON_NAME"):
            check('"ミルフェザ"' in xprop(main_window, name),
                  f"the main window's {name} is ミルフェザ: {xprop(main_window, name).strip()}")

        # Minimised from outside (its minimise box, the taskbar), the main window takes the settings
        # window off the screen with it; restored, both come back.
        run("xdotool", "windowminimize", main_window)
        check(wait_for(lambda: map_state(main_window) == map_state(settings_window) == "IsUnMapped", 5),
              f"minimising the main window takes the settings window with it "
              f"({map_state(main_window)}, {map_state(settings_window)})")
        restore(main_window)
        check(wait_for(lambda: map_state(main_window) == map_state(settings_window) == "IsViewable", 5),
              f"restoring the main window brings the settings window back "
              f"({map_state(main_window)}, {map_state(settings_window)})")
        check_one_taskbar_entry(settings_window, "the settings window shown again")

        for field, word in zip(("Edit2", "Edit3", "Edit4"), WORDS):
            click(settings_window, in_text(SETTINGS_CONTROLS[field]))
            run("xdotool", "key", "ctrl+a", "BackSpace")
            run("xdotool", "type", "--delay", "100", word)
            time.sleep(0.4)
        click(settings_window, centre(SETTINGS_CONTROLS["Button2"]))
        check(wait_for(lambda: not windows(SETTINGS, process.pid), 5) is not None,
              "設定完了 hides the settings window")
        data = settings_entries(folder)
        for key, word in zip("123", WORDS):
            check(entry(data, "moji", key) == word.encode("cp932"),
                  f"word slot {key} holds {word!r} in code page 932: {entry(data, 'moji', key)!r}")
        check(entry(data, "moji", "4") == "　".encode("cp932") * 18, "the blank slot holds 18 ideographic spaces")
        check(entry(data, "jun", "1") == b"3", "the cycle position is 3")

        # Slow: the display window in front, the words in turn in red on white.
        click(main_window, centre(MAIN_CONTROLS["Button1"]))
        display = window(DISPLAY, process.pid)
        check(display is not None, "Slow brings up the display window")
        check(not windows(MAIN, process.pid), "the main window is minimised")
        check_one_taskbar_entry(display, "the display window")
        check_display_frame(display)
        counts = []
        white_seen = False
        for _ in range(16):
            shot = grab(display)
            white_seen = white_seen or bool(pixels_of(shot, (255, 255, 255), (0, 0, 4, 4)))
            counts.append(len(pixels_of(shot, (255, 0, 0))))
            time.sleep(0.25)
        distinct = []
        for c in counts:
            if c and all(abs(c - d) > max(20, d // 50) for d in distinct):
                distinct.append(c)
        check(white_seen, "the display window's background is white")
        check(len(distinct) >= 3, f"different red words appear in turn (red pixels seen {counts})")

        # Clock mode: the status line in blue.
        restore(main_window)
        click(main_window, indicator(MAIN_CONTROLS["RadioButton1"]))  # RadioButton1
        check(wait_for(lambda: not windows(DISPLAY, process.pid), 3) is not None,
              "a display mode hides the display window")
        click(main_window, centre(MAIN_CONTROLS["Button1"]))
        display = window(DISPLAY, process.pid)
        blue = wait_for(lambda: pixels_of(grab(display), (0, 0, 255)), 4)
        check(bool(blue), "clock mode shows the status line in blue")

        # Fast: blank for a second, then the word for an instant; the cycle goes on.
        restore(main_window)
        click(main_window, indicator(MAIN_CONTROLS["RadioButton3"]))  # RadioButton3, no status line
        before = entry(settings_entries(folder), "jun", "1")
        click(main_window, centre(MAIN_CONTROLS["Button2"]))
        display = window(DISPLAY, process.pid)
        # Shown again it is blank; the first tick comes 600 ms later and draws the blank slot, then
        # the word a second after that.
        check(not pixels_of(grab(display), (255, 0, 0)), "Fast shows the display window blank first")
        # Each word is held for one refresh and the next tick, already due, covers it with the blank
        # slot, which in the large font runs over every line: the window looks blank nearly all the
        # time. (The word's moment on screen is checked in-process by DisplayWindowE2E.)
        time.sleep(2.0)  # past the first tick's word
        after = entry(settings_entries(folder), "jun", "1")
        check(before != after, f"the fast ticks go on with the cycle ({before!r} -> {after!r})")
        looks = []
        for _ in range(8):
            time.sleep(0.3)
            looks.append(bool(pixels_of(grab(display), (255, 0, 0))))
        check(sum(looks) <= 2, f"the blank slot covers each word (red seen in {sum(looks)} of 8 looks)")

        quit_program(process, main_window, "Quit ends the program with exit code 0")

        # The colour dialog's custom colours last for the run: nothing of them is kept anywhere,
        # so the next run starts without them.
        fresh, added = color_dialog(folder, add_custom=True)
        check(differing(fresh, added) > 50,
              f"a colour is added to the custom colours ({differing(fresh, added)} pixels)")
        (again,) = color_dialog(folder, add_custom=False)
        check(differing(fresh, again) < differing(fresh, added) // 4,
              f"the next run starts with no custom colours ({differing(fresh, again)} pixels differ)")

        # A read-only settings file: the error box with the path.
        path = os.path.join(folder, "s", "ss.dat")
        os.chmod(path, 0o444)
        process = start(folder)
        main_window = window(MAIN, process.pid)
        click(main_window, centre(MAIN_CONTROLS["Button4"]))
        settings_window = window(SETTINGS, process.pid)
        click(settings_window, centre(SETTINGS_CONTROLS["Button2"]))
        box = window(BOX, process.pid, 5)
        check(box is not None, "a failed write gives an error box titled ミルフェザ")
        if box:
            # The box's text (the path) is not readable from outside without OCR; the in-process
            # tests check it. Here the box is answered as a person would.
            run("xdotool", "windowactivate", "--sync", box)
            run("xdotool", "key", "Return")
        check(wait_for(lambda: not windows(BOX, process.pid), 3) is not None, "OK closes the box")
        check(bool(windows(SETTINGS, process.pid)), "the settings window stays open")
        quit_program(process, main_window, "Quit ends the program with exit code 0 after an error")
        # (Without a session bus, as here, libdbus itself leaves its autolaunch address in
        # ~/.dbus; on a desktop there is a bus and nothing is written.)
        config = os.path.join(folder + ".home", "config")
        check(files_below(config) == [], f"the configuration folder is left empty: {files_below(config)}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
