#!/usr/bin/env python3
"""The windows under two window managers, in the private X session of xvfb-session.sh: each
window's frame lands where the layout puts it, under openbox and then under KWin (kwin_x11
--replace on the same screen, inside the D-Bus session this runs in), over several starts since
KWin's placement raced; and a hidden window comes back as the same X window with the states set
on it from outside. Prints how many starts put each window in its place.
Usage: window_manager_e2e.py [--kwin-starts N] <path of the built mirufeza>"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import DISPLAY, MAIN, SETTINGS, quit_program, start
from mirufeza_e2e.x11 import click, client_origin, frame_extents, net_wm_states, restore, run, window, xprop

# Where each window's frame belongs: its top-left corner on the screen.
PLACES = {"main": (199, 113), "settings": (748, 121), "display": (479, 124)}


def frame_origin(wid):
    x, y, _, _ = client_origin(wid)
    left, _, top, _ = frame_extents(wid)
    return x - left, y - top


def settled_origin(wid):
    """The frame's place once the window manager has framed the window and stopped moving it."""
    wait_for(lambda: frame_extents(wid) != (0, 0, 0, 0), 5)
    last = None
    for _ in range(20):
        time.sleep(0.1)
        now = frame_origin(wid)
        if now == last:
            break
        last = now
    return last


def started(folder):
    process = start(folder)
    main_window = window(MAIN, process.pid)
    return process, main_window


def placed_windows(folder):
    """Starts the program, shows the settings window and the display window; each one's frame."""
    process, main_window = started(folder)
    places = {"main": settled_origin(main_window)}
    click(main_window, centre(MAIN_CONTROLS["Button4"]))  # 設定
    places["settings"] = settled_origin(window(SETTINGS, process.pid))
    restore(main_window)
    click(main_window, centre(MAIN_CONTROLS["Button1"]))  # スロー
    places["display"] = settled_origin(window(DISPLAY, process.pid))
    quit_program(process, main_window, "Quit ends the program")
    return places


def check_places(folder, manager, starts):
    misplaced = {name: [] for name in PLACES}
    for _ in range(starts):
        for name, place in placed_windows(folder).items():
            if place != PLACES[name]:
                misplaced[name].append(place)
    for name, wrong in misplaced.items():
        print(f"{manager}: the {name} window's frame at {PLACES[name]} in {starts - len(wrong)} of {starts} starts")
        check(not wrong, f"under {manager} the {name} window's frame lands at {PLACES[name]}: {wrong}")


def above(wid):
    run("wmctrl", "-i", "-r", wid, "-b", "add,above")
    wait_for(lambda: "_NET_WM_STATE_ABOVE" in net_wm_states(wid), 3)


def check_same_window(before, after, what):
    check(after == before, f"{what} comes back as the same X window ({before} -> {after})")
    check(after is not None and "_NET_WM_STATE_ABOVE" in net_wm_states(after),
          f"{what} is still kept above the others: {sorted(net_wm_states(after)) if after else None}")


def check_windows_kept(folder, manager):
    """スロー → ファスト → スロー and 設定 → 設定完了 → 設定, with the windows put on top from outside, and
    the display window through ファスト on another workspace."""
    process, main_window = started(folder)
    click(main_window, centre(MAIN_CONTROLS["Button1"]))  # スロー
    display = window(DISPLAY, process.pid)
    above(display)
    for button, name in (("Button2", "ファスト"), ("Button1", "スロー")):
        restore(main_window)
        click(main_window, centre(MAIN_CONTROLS[button]))
        time.sleep(0.5)
        check_same_window(display, window(DISPLAY, process.pid), f"under {manager}, after {name} the display window")
    if int(run("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS").split("=")[-1].strip() or 1) > 1:
        # Put on the second workspace, it stays there through ファスト.
        run("wmctrl", "-i", "-r", display, "-t", "1")
        wait_for(lambda: xprop(display, "_NET_WM_DESKTOP").strip().endswith("= 1"), 3)
        restore(main_window)
        click(main_window, centre(MAIN_CONTROLS["Button2"]))
        time.sleep(0.5)
        desktop = xprop(display, "_NET_WM_DESKTOP").strip()
        check(desktop.endswith("= 1"), f"under {manager}, after ファスト the display window is on its workspace: {desktop}")

    restore(main_window)
    click(main_window, centre(MAIN_CONTROLS["Button4"]))  # 設定
    settings = window(SETTINGS, process.pid)
    above(settings)
    click(settings, centre(SETTINGS_CONTROLS["Button2"]))  # 設定完了
    check(wait_for(lambda: run("xwininfo", "-id", settings).count("IsUnMapped"), 5) is not None,
          "設定完了 hides the settings window")
    restore(main_window)
    click(main_window, centre(MAIN_CONTROLS["Button4"]))
    check_same_window(settings, window(SETTINGS, process.pid), f"under {manager}, shown again the settings window")
    quit_program(process, main_window, "Quit ends the program")


def replace_with_kwin(home):
    """KWin takes the screen over from openbox; its settings go to a private home."""
    before = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    kwin = subprocess.Popen(["kwin_x11", "--replace"], env=dict(os.environ, HOME=home),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owned = wait_for(lambda: (lambda now: "window id" in now and now != before)(
        run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")), 60)
    check(owned is not None, "KWin takes over the screen")
    time.sleep(1.0)  # its compositor and decorations come up after it owns the screen
    return kwin


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--kwin-starts", type=int, default=3)
    arguments.add_argument("program")
    options = arguments.parse_args()
    folder = tempfile.mkdtemp(prefix="mirufeza-wm.")
    kwin = None
    try:
        shutil.copy2(options.program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        check_places(folder, "openbox", 1)
        check_windows_kept(folder, "openbox")
        kwin = replace_with_kwin(folder + ".home")
        check_places(folder, "KWin", options.kwin_starts)
        check_windows_kept(folder, "KWin")
    finally:
        if kwin:
            kwin.terminate()
            kwin.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(folder + ".home", ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
