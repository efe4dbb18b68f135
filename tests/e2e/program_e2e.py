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
import subprocess
import sys
import tempfile
import threading
import time

WHITE, RED, BLUE = 16777215, 255, 16711680  # colour values as the settings file holds them
MAIN = "^ノルヴァン.α$"
SETTINGS = "^設定・・・ノルヴァン＋α0\\.8$"
DISPLAY = "^サブリミナル実行中$"
WORDS = ["Apple", "日本語です", "猫"]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def outcome():
    """A test script's exit code: 1 when any check failed."""
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def wait_for(predicate, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return None


def windows(name, pid):
    """The visible windows of the program with this process id whose name matches. (Without
    --all, xdotool takes a window that matches any one of the criteria.)"""
    return run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name).split()


def window(name, pid, seconds=10.0):
    found = wait_for(lambda: windows(name, pid), seconds)
    return found[0] if found else None


def client_origin(wid):
    info = run("xwininfo", "-id", wid)
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    w = int(re.search(r"Width:\s+(\d+)", info).group(1))
    h = int(re.search(r"Height:\s+(\d+)", info).group(1))
    return x, y, w, h


def click(wid, x, y):
    """Clicks at a point of the window's client area."""
    ox, oy, _, _ = client_origin(wid)
    run("xdotool", "mousemove", str(ox + x), str(oy + y), "click", "1")
    time.sleep(0.15)


def restore(wid):
    run("xdotool", "windowactivate", "--sync", wid)
    time.sleep(0.3)


# Held while a window is brought to the front and clicked or typed into, so that programs driven
# side by side from several threads each get only their own clicks.
screen = threading.Lock()


def press(wid, x, y):
    """Brings the window to the front and clicks a point of its client area."""
    with screen:
        restore(wid)
        click(wid, x, y)


def press_key(wid, name):
    """Brings the window to the front and presses a key."""
    with screen:
        restore(wid)
        run("xdotool", "key", name)


def grab(wid):
    """The window's client area from the screen: (width, height, rows of (r, g, b))."""
    x, y, w, h = client_origin(wid)
    data = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "ppm:-"],
                          capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = data[header.end():]
    return width, height, pixels


def pixels_of(shot, colour, region=None):
    width, height, pixels = shot
    r, g, b = colour
    x0, y0, x1, y1 = region or (0, 0, width, height)
    xs = []
    for y in range(y0, min(y1, height)):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        for x in range(x0, min(x1, width)):
            p = row[3 * x:3 * x + 3]
            if abs(p[0] - r) < 60 and abs(p[1] - g) < 60 and abs(p[2] - b) < 60:
                xs.append(x)
    return xs


def xprop(wid, name):
    return run("xprop", "-id", wid, name)


def net_wm_states(wid):
    return set(re.findall(r"_NET_WM_STATE_\w+", xprop(wid, "_NET_WM_STATE")))


def map_state(wid):
    found = re.search(r"Map State:\s+(\w+)", run("xwininfo", "-id", wid))
    return found.group(1) if found else None


def size_limits(wid):
    """The client's (minimum width, minimum height, maximum width) from WM_NORMAL_HINTS."""
    hints = xprop(wid, "WM_NORMAL_HINTS")
    low = re.search(r"minimum size: (\d+) by (\d+)", hints)
    high = re.search(r"maximum size: (\d+) by (\d+)", hints)
    return (int(low.group(1)) if low else None, int(low.group(2)) if low else None,
            int(high.group(1)) if high else None)


def frame_extents(wid):
    """The frame around the client as the window manager says it: (left, right, top, bottom)."""
    found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", xprop(wid, "_NET_FRAME_EXTENTS"))
    return tuple(int(n) for n in found.groups()) if found else (0, 0, 0, 0)


def outer_size(wid):
    _, _, w, h = client_origin(wid)
    left, right, top, bottom = frame_extents(wid)
    return w + left + right, h + top + bottom


def outer_limits(wid):
    """The size limits of WM_NORMAL_HINTS with the present frame added: (min w, min h, max w)."""
    left, right, top, bottom = frame_extents(wid)
    low_w, low_h, high_w = size_limits(wid)
    return (low_w + left + right if low_w else None, low_h + top + bottom if low_h else None,
            high_w + left + right if high_w else None)


def check_one_taskbar_entry(wid, what):
    """A window other than the main window stays out of taskbars and pagers."""
    states = net_wm_states(wid)
    check({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= states,
          f"{what} has no taskbar or pager entry: {sorted(states)}")


def settings_entries(folder):
    return open(os.path.join(folder, "s", "ss.dat"), "rb").read()


def entry(data, section, key):
    text = data.decode("cp932", errors="surrogateescape")
    m = re.search(r"\[" + section + r"\][^\[]*?^" + key + r"=(.*?)\r?$", text, re.M | re.S)
    return m.group(1).encode("cp932", errors="surrogateescape") if m else None


def map_keys(characters):
    """Puts each non-ASCII character on a spare keycode of its own before any typing. xdotool
    would otherwise remap one spare key for every such character it types, and a busy program can
    read the key press before it has seen the new mapping."""
    free = []
    for line in run("xmodmap", "-pke").splitlines():
        parts = line.split("=")
        code = int(parts[0].split()[1])
        if len(parts) == 2 and not parts[1].strip() and code > 8:
            free.append(code)
    wanted = sorted({c for c in characters if ord(c) > 0x7E})
    assert len(free) >= len(wanted), "not enough spare keycodes"
    for code, character in zip(free, wanted):
        keysym = f"U{ord(character):04X}"
        run("xmodmap", "-e", f"keycode {code} = {keysym} {keysym}")
    time.sleep(0.5)


def start(folder):
    home = os.path.join(os.path.dirname(folder), os.path.basename(folder) + ".home")
    os.makedirs(os.path.join(home, "config"), exist_ok=True)
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    process = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd="/", env=environment)
    return process


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, folders, names in os.walk(folder) for name in folders + names)


def differing(a, b):
    """How many pixels of two shots of the same size differ."""
    if a[:2] != b[:2]:
        return a[0] * a[1]
    return sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])


def colour_dialog(folder, add_custom):
    """Starts the program, opens the colour dialog of the background colour and grabs it; with
    add_custom, adds the preselected colour to the custom colours and grabs it again, and
    confirms. Then quits. The shots."""
    process = start(folder)
    main_window = window(MAIN, process.pid)
    click(main_window, 144 + 32, 40 + 20)
    settings_window = window(SETTINGS, process.pid)
    click(settings_window, 192 + 40, 144 + 12)  # 背景色選択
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


def quit_program(process, main_window, what):
    """Brings the main window back from the taskbar and presses 終了."""
    press(main_window, 224 + 37, 88 + 12)
    try:
        code = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        code = None
    check(code == 0, f"{what} ({code})")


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
        click(main_window, 144 + 32, 40 + 20)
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

        for top, word in zip((40, 64, 88), WORDS):
            click(settings_window, 16 + 100, top + 10)
            run("xdotool", "key", "ctrl+a", "BackSpace")
            run("xdotool", "type", "--delay", "100", word)
            time.sleep(0.4)
        click(settings_window, 176 + 44, 232 + 20)
        check(wait_for(lambda: not windows(SETTINGS, process.pid), 5) is not None,
              "設定完了 hides the settings window")
        data = settings_entries(folder)
        for key, word in zip("123", WORDS):
            check(entry(data, "moji", key) == word.encode("cp932"),
                  f"word slot {key} holds {word!r} in code page 932: {entry(data, 'moji', key)!r}")
        check(entry(data, "moji", "4") == "　".encode("cp932") * 18, "the blank slot holds 18 ideographic spaces")
        check(entry(data, "jun", "1") == b"3", "the cycle position is 3")

        # Slow: the display window in front, the words in turn in red on white.
        click(main_window, 224 + 37, 8 + 12)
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
        click(main_window, 16 + 10, 40 + 8)  # RadioButton1
        check(wait_for(lambda: not windows(DISPLAY, process.pid), 3) is not None,
              "a display mode hides the display window")
        click(main_window, 224 + 37, 8 + 12)
        display = window(DISPLAY, process.pid)
        blue = wait_for(lambda: pixels_of(grab(display), (0, 0, 255)), 4)
        check(bool(blue), "clock mode shows the status line in blue")

        # Fast: blank for a second, then the word for an instant; the cycle goes on.
        restore(main_window)
        click(main_window, 16 + 10, 16 + 8)  # RadioButton3, no status line
        before = entry(settings_entries(folder), "jun", "1")
        click(main_window, 224 + 37, 48 + 12)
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
        fresh, added = colour_dialog(folder, add_custom=True)
        check(differing(fresh, added) > 50, f"a colour is added to the custom colours ({differing(fresh, added)} pixels)")
        (again,) = colour_dialog(folder, add_custom=False)
        check(differing(fresh, again) < differing(fresh, added) // 4,
              f"the next run starts with no custom colours ({differing(fresh, again)} pixels differ)")

        # A read-only settings file: the error box with the path.
        path = os.path.join(folder, "s", "ss.dat")
        os.chmod(path, 0o444)
        process = start(folder)
        main_window = window(MAIN, process.pid)
        click(main_window, 144 + 32, 40 + 20)
        settings_window = window(SETTINGS, process.pid)
        click(settings_window, 176 + 44, 232 + 20)
        box = window("^ミルフェザ$", process.pid, 5)
        check(box is not None, "a failed write gives an error box titled ミルフェザ")
        if box:
            # The box's text (the path) is not readable from outside without OCR; the in-process
            # tests check it. Here the box is answered as a person would.
            run("xdotool", "windowactivate", "--sync", box)
            run("xdotool", "key", "Return")
        check(wait_for(lambda: not windows("^ミルフェザ$", process.pid), 3) is not None, "OK closes the box")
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
