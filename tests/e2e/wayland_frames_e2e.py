#!/usr/bin/env python3
"""The frames of the program's windows where the compositor draws none (headless Weston, no X
server; run inside dbus-run-session): each window has the program's own frame in the manner of the
desktop's, a title bar as high as GNOME's with rounded top corners and its caption; the main and
settings windows exactly a minimise and a close box, the colour dialog only a close box, the
display window none. The desktop's choices come from a stand-in for the desktop portal: the run
starts dark with the boxes on the left, and turns light with the boxes on the right while the
program runs. Boxes are pressed over AT-SPI (Weston's headless output has no input devices) and
do what the window's own boxes do; a settings window minimised by its box comes back with 設定.
The frames are found in weston-screenshooter's pictures by the line under their title bar, as wide
as the window less its edges.
Usage: wayland_frames_e2e.py <path of the built mirufeza>"""
import shutil
import sys

from mirufeza_e2e import atspi as at
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.portal import Portal
from mirufeza_e2e.program import RED, exit_code
from mirufeza_e2e.wayland import prepare_run, program_environment, screenshot, start_weston, stop, weston_is_up

APPEARANCE, WM = "org.freedesktop.appearance", "org.gnome.desktop.wm.preferences"
# GNOME's frames (GTK 3, Adwaita), light and dark: the title bar's face and the line under it,
# for the focused window and the others (Weston's headless output focuses none).
FACES = {"light": ((0xf6, 0xf5, 0xf4), (0xda, 0xd6, 0xd2), (0xe1, 0xde, 0xdb)),
         "dark": ((0x35, 0x35, 0x35), (0x26, 0x26, 0x26), (0x2b, 0x2b, 0x2b))}
HIGHLIGHTS = {"light": ((0xfd, 0xfd, 0xfd), (0xf9, 0xf8, 0xf8)), "dark": ((0x41, 0x41, 0x41), (0x39, 0x39, 0x39))}
LINES = {"light": ((0xd5, 0xd0, 0xcc), (0xbf, 0xb8, 0xb1)), "dark": ((0x20, 0x20, 0x20), (0x07, 0x07, 0x07))}
GTK_TITLE_BAR = 37  # from the window's top edge (without it) to the line under the bar, inclusive
BOX, BOX_SPACING, BOX_INSET, EDGE = 26, 6, 5, 1
GREEN = 0x00FF00  # the display window's background, as the settings file holds it
MAIN, SETTINGS, DISPLAY = "ノルヴァン+α", "設定・・・ノルヴァン＋α0.8", "サブリミナル実行中"
OUTER_WIDTH = {MAIN: 321 + 2 * EDGE, SETTINGS: 292 + 2 * EDGE, DISPLAY: 443}


def pixel(shot, x, y):
    width, _, data = shot
    return tuple(data[3 * (width * y + x):3 * (width * y + x) + 3])


def near(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def frames(shot, scheme):
    """{outer width: (x, y) of the top-left corner} of every frame in that scheme on the output:
    each has a line under its title bar from edge to edge, and the bar's face above it."""
    width, height, data = shot
    found = {}
    for line in LINES[scheme]:
        colour = bytes(line)
        for y in range(GTK_TITLE_BAR, height):
            row = data[3 * width * y:3 * width * (y + 1)]
            start = row.find(colour * 60)
            while start >= 0:
                if start % 3:
                    start = row.find(colour * 60, start + 1)
                    continue
                x = start // 3
                end = x
                while end < width and pixel(shot, end, y) == line:
                    end += 1
                if any(near(pixel(shot, x + 8, y - 4), face) for face in FACES[scheme]):
                    found[end - x + 2 * EDGE] = (x - EDGE, y - GTK_TITLE_BAR)
                start = row.find(colour * 60, 3 * end)
    return found


def face_and_line(shot, corner, scheme):
    """The rows of the title bar above its line, counted at a column clear of the corners, the
    caption and the boxes, up to the first that is not the bar's (the window's edge)."""
    x, y = corner[0] + 8, corner[1] + GTK_TITLE_BAR
    rows = 1
    while y - rows > 0 and any(near(pixel(shot, x, y - rows), face, 3) for face in FACES[scheme] + HIGHLIGHTS[scheme]):
        rows += 1
    return rows


def ink(shot, x0, y0, x1, y1, scheme):
    """The pixels of a region that stand out from the title bar's face: the caption's and the
    glyphs' strokes."""
    face = FACES[scheme][0]
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)
            if abs(max(pixel(shot, x, y)) - max(face)) > 0x30]


def places(outer_width, left):
    """The places of the boxes (x from, x to, relative to the frame), minimise and close; the
    layouts used put them "close,minimize" on the left, "minimize,close" on the right."""
    if left:
        close = EDGE + BOX_INSET
        return (close + BOX + BOX_SPACING, close + 2 * BOX + BOX_SPACING), (close, close + BOX)
    close = outer_width - EDGE - BOX_INSET - BOX
    return (close - BOX_SPACING - BOX, close - BOX_SPACING), (close, close + BOX)


def rows(points):
    return len({y for _, y in points})


def columns(points):
    return max(x for x, _ in points) - min(x for x, _ in points) + 1 if points else 0


def check_frame(shot, name, outer_width, scheme, boxes, left=False):
    """boxes: "both", "close" or "none"."""
    corner = frames(shot, scheme).get(outer_width) if shot else None
    check(corner is not None, f"{name}: a {scheme} frame {outer_width} pixels wide is on the output")
    if corner is None:
        return
    x, y = corner
    bar = face_and_line(shot, corner, scheme)
    check(abs(bar - GTK_TITLE_BAR) <= 4, f"{name}: its title bar is {bar} pixels high (GNOME's: {GTK_TITLE_BAR})")
    edge = pixel(shot, x + outer_width // 2, y)
    behind = [pixel(shot, x + dx, y + dy) for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1), (outer_width - 1, 0),
                                                         (outer_width - 2, 0), (outer_width - 1, 1),
                                                         (outer_width - 2, 1))]
    check(all(p != edge and not any(near(p, face) for face in FACES[scheme]) and max(p) < 0xf9 for p in behind),
          f"{name}: its top corners are rounded: what lies behind shows there ({behind}, the edge {edge})")
    (minimize_from, minimize_to), (close_from, close_to) = places(outer_width, left)
    top, bottom = y + EDGE + 1, y + GTK_TITLE_BAR - 1
    minimize = ink(shot, x + minimize_from, top, x + minimize_to, bottom, scheme)
    close = ink(shot, x + close_from, top, x + close_to, bottom, scheme)
    caption_from, caption_to = (close_to + 2 * BOX, outer_width - EDGE) if left else (EDGE, minimize_from)
    caption = ink(shot, x + caption_from, top, x + caption_to, bottom, scheme)
    check(columns(caption) > 40, f"{name}: the caption is in the title bar ({columns(caption)} pixels wide)")
    # A minimise box is a flat bar, a close box a cross.
    has_minimize = 0 < rows(minimize) <= 3 and columns(minimize) >= 6
    has_close = rows(close) >= 6 and columns(close) >= 6
    wanted = {"both": (True, True), "close": (False, True), "none": (False, False)}[boxes]
    where = " on the left" if left else ""
    check((has_minimize, has_close) == wanted and (wanted[0] or not minimize) and (wanted[1] or not close),
          f"{name}: boxes{where}: minimise {has_minimize}, close {has_close} (wanted {wanted})")


def shot_where(shots, environment, condition, scheme="light"):
    """The first picture within 5 seconds in which the frames found, by their widths, meet the
    condition; None if none does."""
    return at.wait_for(lambda: (lambda shot: shot if shot and condition(frames(shot, scheme)) else None)(
        screenshot(shots, environment)), 5)


def box_names(window):
    """The boxes a window shows, as a screen reader finds them."""
    return [name for _, name, _, accessible in at.controls(window) if name in ("最小化", "閉じる")
            and at.pyatspi.STATE_SHOWING in accessible.getState().getStates()]


def other_window(pid, known, seconds=10.0):
    """The program's shown window whose caption is none of those known."""
    def find():
        app = at.application(pid)
        for i in range(app.childCount if app else 0):
            child = app.getChildAtIndex(i)
            if child is not None and child.name not in known \
                    and at.pyatspi.STATE_SHOWING in child.getState().getStates():
                return child
        return None
    return at.wait_for(find, seconds)


def main():
    work, runtime, shots, folder = prepare_run("mirufeza-wayland-frames.", sys.argv[1], (
        f"[iroH]\r\n1={GREEN}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1=0\r\n"
        "[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n[jun]\r\n1=3\r\n").encode())
    environment, weston = start_weston(runtime)
    portal = Portal(environment, [(APPEARANCE, "color-scheme", 1), (WM, "button-layout", "close,minimize:")])
    process = None
    try:
        check(weston_is_up(runtime) and portal.up, "headless Weston and the stand-in portal are up")
        with at.AccessibilityBus():
            process = at.start(folder, **program_environment(environment))
            main_window = at.frame(process.pid, MAIN, 15)
            check(main_window is not None, "the main window appears")
            if main_window is None:
                return 1

            # Dark, with the boxes on the left, as the desktop says at start.
            shot = shot_where(shots, environment, lambda found: OUTER_WIDTH[MAIN] in found, "dark")
            check_frame(shot, MAIN, OUTER_WIDTH[MAIN], "dark", "both", left=True)

            # The desktop turns light and puts the boxes on the right: the frame follows.
            portal.set(APPEARANCE, "color-scheme", 2)
            portal.set(WM, "button-layout", "appmenu:minimize,close")
            shot = shot_where(shots, environment, lambda found: OUTER_WIDTH[MAIN] in found)
            check_frame(shot, MAIN, OUTER_WIDTH[MAIN], "light", "both")

            at.press(at.control(main_window, "設定"))
            settings = at.frame(process.pid, SETTINGS)
            check(settings is not None, "Settings brings up the settings window")
            shot = shot_where(shots, environment, lambda found: OUTER_WIDTH[SETTINGS] in found)
            check_frame(shot, SETTINGS, OUTER_WIDTH[SETTINGS], "light", "both")
            boxes = box_names(main_window) == ["最小化", "閉じる"] and box_names(settings) == ["最小化", "閉じる"]
            check(boxes, f"the main and settings windows offer minimise and close ({box_names(main_window)}, "
                  f"{box_names(settings)})")
            if not boxes:
                return outcome()

            # The colour dialog wears the same frame, with only a close box, which cancels it.
            at.press(at.control(settings, "背景色選択"))
            dialog = other_window(process.pid, (MAIN, SETTINGS))
            check(dialog is not None, "背景色選択 brings up the colour dialog")
            if dialog is not None:
                shot = shot_where(shots, environment, lambda found: any(w > 400 for w in found))
                widths = [w for w in frames(shot, "light") if w > 400] if shot else []
                check(len(widths) == 1, f"the colour dialog has a frame of the program's ({widths} pixels wide)")
                if widths:
                    check_frame(shot, "the colour dialog", widths[0], "light", "close")
                check(box_names(dialog) == ["閉じる"], f"the colour dialog offers only close ({box_names(dialog)})")
                close = at.control(dialog, "閉じる")
                if close is not None:
                    at.press(close)
                gone = close is not None and at.wait_for(
                    lambda: other_window(process.pid, (MAIN, SETTINGS), 0.2) is None, 5)
                check(gone and process.poll() is None, "its close box ends the colour dialog, and the program goes on")

            # The settings window's close box hides it; the program goes on.
            at.press(at.control(settings, "閉じる"))
            # (Weston fades a window out when it goes.)
            shot = shot_where(shots, environment, lambda found: OUTER_WIDTH[SETTINGS] not in found
                              and OUTER_WIDTH[MAIN] in found)
            check(at.frame(process.pid, SETTINGS, 2) is None and process.poll() is None and shot is not None,
                  "the settings window's close box hides it, and the program goes on")

            # The main window's minimise box takes the program's windows off the output.
            at.press(at.control(main_window, "設定"))
            settings = at.frame(process.pid, SETTINGS)
            check(settings is not None, "Settings brings the settings window back")

            # Minimised by its own box, the settings window comes back with 設定, as on X11: the
            # compositor never tells the program that it was minimised.
            shot_where(shots, environment, lambda found: OUTER_WIDTH[SETTINGS] in found)
            at.press(at.control(settings, "最小化"))
            check(shot_where(shots, environment, lambda found: OUTER_WIDTH[SETTINGS] not in found) is not None,
                  "the settings window's minimise box takes it off the output")
            at.press(at.control(main_window, "設定"))
            check(shot_where(shots, environment, lambda found: OUTER_WIDTH[SETTINGS] in found) is not None,
                  "Settings brings the minimised settings window back onto the output")

            at.press(at.control(main_window, "最小化"))
            check(shot_where(shots, environment, lambda found: not found) is not None,
                  "the main window's minimise box takes the main and settings windows off the output")

            # Slow (pressed over AT-SPI on the minimised main window) brings up the display window.
            at.press(at.control(main_window, "スロー"))
            display = at.frame(process.pid, DISPLAY)
            check(display is not None, "Slow brings up the display window")
            shot = shot_where(shots, environment, lambda found: OUTER_WIDTH[DISPLAY] in found)
            check_frame(shot, DISPLAY, OUTER_WIDTH[DISPLAY], "light", "none")
            check(display is not None and box_names(display) == [],
                  f"the display window offers no box ({display and box_names(display)})")

            # Its close box ends the program.
            at.press(at.control(main_window, "閉じる"))
            code = exit_code(process)
            check(code == 0, f"the main window's close box ends the program with exit code 0 ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        portal.stop()
        stop(weston)
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
