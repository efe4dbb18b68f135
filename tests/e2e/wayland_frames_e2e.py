#!/usr/bin/env python3
"""The frames of the program's windows where the compositor draws none (headless Weston, no X
server; run inside dbus-run-session): each window has the program's own frame, a title bar with
its caption, the main and settings windows exactly a minimise and a close box, the display window
none; the boxes are pressed over AT-SPI (Weston's headless output has no input devices) and do
what the window's own boxes do; a settings window minimised by its box comes back with 設定. The
frames are found in weston-screenshooter's pictures by their outline, a rectangle as wide as the
window.
Usage: wayland_frames_e2e.py <path of the built mirufeza>"""
import shutil
import sys

from mirufeza_e2e import atspi as at
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.program import RED, exit_code
from mirufeza_e2e.wayland import prepare_run, program_environment, screenshot, start_weston, stop, weston_is_up

OUTLINE = (0xb6, 0xb6, 0xb3)
TITLE_FACES = ((0xeb, 0xeb, 0xeb), (0xfa, 0xfa, 0xfa))  # the window active, inactive
TITLE_BAR, BORDER, BOX, BOX_SPACING = 24, 4, 22, 2
GREEN = 0x00FF00  # the display window's background, as the settings file holds it
MAIN, SETTINGS, DISPLAY = "ノルヴァン+α", "設定・・・ノルヴァン＋α0.8", "サブリミナル実行中"
OUTER_WIDTH = {MAIN: 321 + 2 * BORDER, SETTINGS: 292 + 2 * BORDER, DISPLAY: 443}


def pixel(shot, x, y):
    width, _, data = shot
    return tuple(data[3 * (width * y + x):3 * (width * y + x) + 3])


def find_frame(shot, outer_width):
    """(x, y) of the top-left corner of the topmost frame whose outline is that wide, or None."""
    width, height, data = shot
    run = bytes(OUTLINE) * outer_width
    for y in range(height - TITLE_BAR):
        row = data[3 * width * y:3 * width * (y + 1)]
        start = row.find(run)
        while start >= 0:
            x = start // 3
            if start % 3 == 0 and (x + outer_width == width or pixel(shot, x + outer_width, y) != OUTLINE) \
                    and (x == 0 or pixel(shot, x - 1, y) != OUTLINE) \
                    and pixel(shot, x + 1, y + 2) in TITLE_FACES:
                return x, y
            start = row.find(run, start + 1)
    return None


def frame_height(shot, corner):
    """How far the frame's outline runs down its left edge."""
    x, y = corner
    height = 0
    while y + height < shot[1] and pixel(shot, x, y + height) == OUTLINE:
        height += 1
    return height


def surroundings(shot, corner, outer_width):
    """The colours of the ring of pixels just outside a frame, where it lies on the output. A frame
    of Qt's around ours would make it one colour."""
    x, y = corner
    height = frame_height(shot, corner)
    ring = [(x + dx, y - 1) for dx in range(-1, outer_width + 1)] \
        + [(x + dx, y + height) for dx in range(-1, outer_width + 1)] \
        + [(x - 1, y + dy) for dy in range(height)] + [(x + outer_width, y + dy) for dy in range(height)]
    return {pixel(shot, px, py) for px, py in ring if 0 <= px < shot[0] and 0 <= py < shot[1]}


def ink(shot, x0, y0, x1, y1):
    """The dark pixels of a region, as (x, y) pairs: the caption's and the glyphs' strokes."""
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if max(pixel(shot, x, y)) < 0xa0]


def title_bar(shot, corner, outer_width):
    """What a frame's title bar shows: the caption's ink left of the boxes' places, and the ink in
    the places of the close box and the minimise box (right to left)."""
    x, y = corner
    right = x + outer_width - BORDER
    close = ink(shot, right - BOX, y + 1, right, y + TITLE_BAR - 1)
    minimize = ink(shot, right - 2 * BOX - BOX_SPACING, y + 1, right - BOX - BOX_SPACING, y + TITLE_BAR - 1)
    caption = ink(shot, x + 1, y + 1, right - 2 * BOX - BOX_SPACING, y + TITLE_BAR - 1)
    return caption, minimize, close


def rows(points):
    return len({y for _, y in points})


def columns(points):
    return max(x for x, _ in points) - min(x for x, _ in points) + 1 if points else 0


def check_frame(shot, name, boxes):
    corner = find_frame(shot, OUTER_WIDTH[name]) if shot else None
    check(corner is not None, f"{name}: our frame, {OUTER_WIDTH[name]} pixels wide, is on the output")
    if corner is None:
        return
    check(len(surroundings(shot, corner, OUTER_WIDTH[name])) > 1,
          f"{name}: nothing of the program's is drawn around our frame")
    caption, minimize, close = title_bar(shot, corner, OUTER_WIDTH[name])
    check(columns(caption) > 60, f"{name}: the caption is in the title bar ({columns(caption)} pixels wide)")
    if boxes:
        # A minimise box is a flat line, a close box a cross.
        check(0 < rows(minimize) <= 3 and columns(minimize) >= 6,
              f"{name}: a minimise box ({rows(minimize)} rows, {columns(minimize)} columns)")
        check(rows(close) >= 6 and columns(close) >= 6,
              f"{name}: a close box ({rows(close)} rows, {columns(close)} columns)")
    else:
        check(not minimize and not close, f"{name}: no box in the title bar")


def box_names(window):
    return [name for _, name, _, _ in at.controls(window) if name in ("最小化", "閉じる")]


def main():
    work, runtime, shots, folder = prepare_run("mirufeza-wayland-frames.", sys.argv[1], (
        f"[iroH]\r\n1={GREEN}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1=0\r\n"
        "[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n[jun]\r\n1=3\r\n").encode())
    environment, weston = start_weston(runtime)
    process = None
    try:
        check(weston_is_up(runtime), "headless Weston is up")
        with at.AccessibilityBus():
            process = at.start(folder, **program_environment(environment))
            main_window = at.frame(process.pid, MAIN, 15)
            check(main_window is not None, "the main window appears")
            if main_window is None:
                return 1
            shot = at.wait_for(lambda: (lambda s: s if s and find_frame(s, OUTER_WIDTH[MAIN]) else None)(
                screenshot(shots, environment)), 5)
            check_frame(shot, MAIN, boxes=True)

            at.press(at.control(main_window, "設定"))
            settings = at.frame(process.pid, SETTINGS)
            check(settings is not None, "Settings brings up the settings window")
            at.spin(0.5)
            check_frame(screenshot(shots, environment), SETTINGS, boxes=True)
            boxes = box_names(main_window) == ["最小化", "閉じる"] and box_names(settings) == ["最小化", "閉じる"]
            check(boxes, f"the main and settings windows offer minimise and close ({box_names(main_window)}, "
                  f"{box_names(settings)})")
            if not boxes:
                return outcome()

            # The settings window's close box hides it; the program goes on.
            at.press(at.control(settings, "閉じる"))
            at.spin(0.5)
            shot = screenshot(shots, environment)
            check(at.frame(process.pid, SETTINGS, 2) is None and process.poll() is None
                  and find_frame(shot, OUTER_WIDTH[SETTINGS]) is None
                  and find_frame(shot, OUTER_WIDTH[MAIN]) is not None,
                  "the settings window's close box hides it, and the program goes on")

            # The main window's minimise box takes the program's windows off the output.
            at.press(at.control(main_window, "設定"))
            settings = at.frame(process.pid, SETTINGS)
            check(settings is not None, "Settings brings the settings window back")

            # Minimised by its own box, the settings window comes back with 設定, as on X11: the
            # compositor never tells the program that it was minimised.
            at.spin(0.5)
            at.press(at.control(settings, "最小化"))
            at.spin(0.5)
            check(find_frame(screenshot(shots, environment), OUTER_WIDTH[SETTINGS]) is None,
                  "the settings window's minimise box takes it off the output")
            at.press(at.control(main_window, "設定"))
            shot = at.wait_for(lambda: (lambda s: s if s and find_frame(s, OUTER_WIDTH[SETTINGS]) else None)(
                screenshot(shots, environment)), 5)
            check(shot is not None, "Settings brings the minimised settings window back onto the output")

            at.press(at.control(main_window, "最小化"))
            at.spin(0.5)
            shot = screenshot(shots, environment)
            check(find_frame(shot, OUTER_WIDTH[MAIN]) is None and find_frame(shot, OUTER_WIDTH[SETTINGS]) is None,
                  "the main window's minimise box takes the main and settings windows off the output")

            # Slow (pressed over AT-SPI on the minimised main window) brings up the display window.
            at.press(at.control(main_window, "スロー"))
            display = at.frame(process.pid, DISPLAY)
            check(display is not None, "Slow brings up the display window")
            at.spin(0.5)
            check_frame(screenshot(shots, environment), DISPLAY, boxes=False)
            check(display is not None and box_names(display) == [],
                  f"the display window offers no box ({display and box_names(display)})")

            # Its close box ends the program.
            at.press(at.control(main_window, "閉じる"))
            code = exit_code(process)
            check(code == 0, f"the main window's close box ends the program with exit code 0 ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        stop(weston)
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
