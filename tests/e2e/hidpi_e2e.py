#!/usr/bin/env python3
"""The program on a 200 % screen, under xvfb-session.sh with a 2560x1600 screen (1280x800 at 200 %):
the same run at QT_SCALE_FACTOR 1 and 2, and each window compared between the two. At 2 every
window is twice as wide and high, every control's text and frame has its ink in the doubled
rectangle (nothing clipped, nothing missing), the display window's size limits are doubled and the
drawn words are twice as tall. Usage: hidpi_e2e.py <path of the built mirufeza> [folder for the shots]"""
import os
import re
import shutil
import sys
import tempfile
import time

from mirufeza_e2e import x11
from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import BLUE, DISPLAY, MAIN, RED, SETTINGS, WHITE, exit_code, start

# Each control's rectangle in the client area at 100 %; labels reach as far as their text may.
MAIN_RECTS = {
    "Label1 ヒント": (24, 99, 40, 14), "RadioButton1 時計表示": MAIN_CONTROLS["RadioButton1"],
    "RadioButton2 PC起動時間": MAIN_CONTROLS["RadioButton2"], "Button1 スロー": MAIN_CONTROLS["Button1"],
    "Button2 ファスト": MAIN_CONTROLS["Button2"], "Button3 終了": MAIN_CONTROLS["Button3"],
    "Button4 設定": MAIN_CONTROLS["Button4"], "RadioButton3 サブリミナル集中": MAIN_CONTROLS["RadioButton3"]}
SETTINGS_RECTS = {
    "Label1 ★表示文字設定": (16, 16, 270, 14), "Label2 ★カラー設定": (16, 128, 270, 14),
    "Edit2": SETTINGS_CONTROLS["Edit2"], "Edit3": SETTINGS_CONTROLS["Edit3"], "Edit4": SETTINGS_CONTROLS["Edit4"],
    "Button2 設定完了": SETTINGS_CONTROLS["Button2"], "Button1 背景色選択": SETTINGS_CONTROLS["Button1"],
    "Button3 文字色（上）": SETTINGS_CONTROLS["Button3"], "Button4 文字色（下）": SETTINGS_CONTROLS["Button4"]}


def ink(shot, rect, scale, color=None):
    """Pixels of text and frames (dark, or of the colour given) in a rectangle given at 100 %, and
    their bounding box in pixels of the shot."""
    width, height, pixels = shot
    x0, y0, w, h = (v * scale for v in rect)
    count, xs, ys = 0, [], []
    for y in range(y0, min(y0 + h, height)):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        for x in range(x0, min(x0 + w, width)):
            r, g, b = row[3 * x:3 * x + 3]
            if color is None:
                hit = r + g + b < 300
            else:
                hit = abs(r - color[0]) < 60 and abs(g - color[1]) < 60 and abs(b - color[2]) < 60
            if hit:
                count += 1
                xs.append(x)
                ys.append(y)
    box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else (0, 0, 0, 0)
    return count, box


def size_hints(wid):
    hints = x11.run("xprop", "-id", wid, "WM_NORMAL_HINTS")
    found = {}
    for kind in ("minimum", "maximum"):
        m = re.search(kind + r" size: (\d+) by (\d+)", hints)
        found[kind] = (int(m.group(1)), int(m.group(2))) if m else None
    return found


def frame_extents(wid):
    """The window manager's frame around the client: (left + right, top + bottom)."""
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", x11.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS"))
    return (int(m.group(1)) + int(m.group(2)), int(m.group(3)) + int(m.group(4))) if m else (0, 0)


def run_at(scale, program, keep):
    """Starts the program at a scale, opens the three windows and grabs them."""
    folder = tempfile.mkdtemp(prefix="mirufeza-hidpi.")
    try:
        shutil.copy2(program, os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
            f.write(f"[iroH]\r\n1={WHITE}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n[moji]\r\n1=Apple\r\n"
                    f"2=日本語です\r\n3=猫\r\n[jun]\r\n1=3\r\n".encode("cp932"))
        process = start(folder, private_home=False, QT_SCALE_FACTOR=str(scale))
        found = {}
        try:
            main_window = x11.window(MAIN, process.pid)
            time.sleep(0.5)
            found["main"] = x11.grab(main_window)
            x11.click(main_window, centre(MAIN_CONTROLS["Button4"], scale))
            settings_window = x11.window(SETTINGS, process.pid)
            time.sleep(0.5)
            found["settings"] = x11.grab(settings_window)
            x11.click(settings_window, centre(SETTINGS_CONTROLS["Button2"], scale))  # 設定完了
            x11.click(main_window, centre(MAIN_CONTROLS["Button1"], scale))  # スロー
            display = x11.window(DISPLAY, process.pid)
            found["hints"] = size_hints(display)
            shots = []
            for _ in range(8):
                time.sleep(0.3)
                shots.append(x11.grab(display))
            found["display"] = max(shots, key=lambda shot: ink(shot, (0, 0, 443, 86), scale, (255, 0, 0))[0])
            if keep:
                for name in ("main", "settings", "display"):
                    w, h, pixels = found[name]
                    with open(os.path.join(keep, f"{name}-{scale}x.ppm"), "wb") as f:
                        f.write(b"P6 %d %d 255\n" % (w, h) + pixels)
            found["frame"] = frame_extents(display)
            x11.restore(main_window)
            x11.click(main_window, centre(MAIN_CONTROLS["Button3"], scale))  # 終了
            code = exit_code(process)
            check(code == 0, f"at {scale}x Quit ends the program with exit code 0 ({code})")
        finally:
            if process.poll() is None:
                process.kill()
        return found
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    program = sys.argv[1]
    keep = sys.argv[2] if len(sys.argv) > 2 else None
    one, two = run_at(1, program, keep), run_at(2, program, keep)
    for name in ("main", "settings"):
        (w1, h1, _), (w2, h2, _) = one[name], two[name]
        check(abs(w2 - 2 * w1) <= 2 and abs(h2 - 2 * h1) <= 2, f"the {name} window doubles: {w1}x{h1} -> {w2}x{h2}")
    # The display window's size is its outer size, frame included; the window manager's frame
    # does not scale with the program.
    outer = []
    for run in (one, two):
        (w, h, _), (fw, fh) = run["display"], run["frame"]
        outer.append((w + fw, h + fh))
    check(all(abs(b - 2 * a) <= 4 for a, b in zip(*outer)), f"the display window's outer size doubles: {outer}")
    for window, controls in (("main", MAIN_RECTS), ("settings", SETTINGS_RECTS)):
        for control, rect in controls.items():
            (n1, b1), (n2, b2) = ink(one[window], rect, 1), ink(two[window], rect, 2)
            width1, height1, width2, height2 = b1[2] - b1[0], b1[3] - b1[1], b2[2] - b2[0], b2[3] - b2[1]
            check(n1 > 0 and 2.2 < n2 / n1 < 6 and abs(width2 - 2 * width1) <= 4 + width1 // 10
                  and abs(height2 - 2 * height1) <= 4 + height1 // 10,
                  f"{window} {control}: ink {n1} -> {n2}, extent {width1}x{height1} -> {width2}x{height2}")
    limits = []
    for run in (one, two):
        (fw, fh), hints = run["frame"], run["hints"]
        limits.append((hints["minimum"][0] + fw, hints["minimum"][1] + fh, hints["maximum"][0] + fw))
    check(all(abs(b - 2 * a) <= 4 for a, b in zip(*limits)),
          f"the display window's outer limits (least width and height, greatest width) double: {limits}")
    (n1, b1), (n2, b2) = (ink(one["display"], (0, 0, 443, 86), 1, (255, 0, 0)),
                          ink(two["display"], (0, 0, 443, 86), 2, (255, 0, 0)))
    check(n1 > 0 and abs((b2[3] - b2[1]) - 2 * (b1[3] - b1[1])) <= 4,
          f"the drawn words are twice as tall: {b1[3] - b1[1]} -> {b2[3] - b2[1]} pixels")
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
