#!/usr/bin/env python3
"""The part of scripts/gnome-frames inside its D-Bus session: for light and dark, a GTK 3 window
and the program's main window on a headless mutter, the stand-in portal saying the scheme; one
picture with the program focused and one with GTK focused; the figures of each title bar.
Usage: gnome-frames.py <path of the built mirufeza> <folder for the pictures>"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import dbus  # noqa: E402
from dbus.mainloop.glib import DBusGMainLoop  # noqa: E402
from gi.repository import GLib  # noqa: E402
from mirufeza_e2e.checks import wait_for  # noqa: E402
from mirufeza_e2e.pixels import from_ppm  # noqa: E402
from mirufeza_e2e.portal import Portal  # noqa: E402
from mirufeza_e2e.wayland import prepare_run  # noqa: E402

APPEARANCE = "org.freedesktop.appearance"
CAPTION = "ノルヴァン+α"
# The line under a title bar: (light, dark) x (focused, not).
LINES = {"light": ((0xbf, 0xb8, 0xb1), (0xd5, 0xd0, 0xcc)), "dark": ((0x07, 0x07, 0x07), (0x20, 0x20, 0x20))}
GTK_WINDOW = f"""
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="{CAPTION}")
window.set_default_size(300, 120)
window.add(Gtk.Label(label="GTK 3"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def pixel(shot, x, y):
    width, _, data = shot
    return tuple(data[3 * (width * y + x):3 * (width * y + x) + 3])


def hexa(colour):
    return "#%02x%02x%02x" % colour


def title_bars(shot, line):
    """(left, width, row of the line) of each title bar whose line is that colour."""
    width, height, data = shot
    found = []
    for y in range(height):
        row = data[3 * width * y:3 * width * (y + 1)]
        start = row.find(bytes(line) * 100)
        while start >= 0:
            if start % 3 == 0:
                x = start // 3
                end = x
                while end < width and pixel(shot, end, y) == line:
                    end += 1
                found.append((x, end - x, y))
                start = 3 * end
            start = row.find(bytes(line) * 100, start + 1)
    return found


def ink(shot, x0, x1, top, face_column):
    """Width, height, first and last row under the edge, and the distance from the face's right
    end, of what stands out from the bar's face in the columns x0..x1, below the rounded corners."""
    points = [(x, y) for y in range(top + 9, top + 37) for x in range(x0, x1)
              if max(abs(a - b) for a, b in zip(pixel(shot, x, y), pixel(shot, face_column, y))) > 40]
    if not points:
        return None
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(ys) - top, max(ys) - top, max(xs)


def figures(shot, bar):
    left, width, line_row = bar
    top = line_row - 37  # the window's edge row (GNOME's bar: the line 37 rows under it)
    column = [pixel(shot, left + 12, top + r) for r in range(39)]
    # Up from the line: the face (a gradient of at most a step of 3 a row), the highlight, the edge.
    highlight = 35
    while highlight > 1 and max(abs(a - b) for a, b in zip(column[highlight], column[highlight + 1])) <= 3:
        highlight -= 1
    caption = ink(shot, left + 60, left + width - 70, top, left + 8)
    close = ink(shot, left + width - 34, left + width - 4, top, left + 8)
    return (f"edge {hexa(column[0])}  highlight {hexa(column[1])}  face {hexa(column[2])} -> {hexa(column[36])}  "
            f"line {hexa(column[37])}  client {hexa(column[38])}  bar {37 - highlight + 1} rows (highlight to line); "
            f"caption {caption[0]}x{caption[1]} rows {caption[2]}..{caption[3]}; "
            f"close glyph {close[0]}x{close[1]} rows {close[2]}..{close[3]}, "
            f"{left + width - 1 - close[4]} px in from the face's right end")


def capture(environment, folder, portal, scheme):
    """One picture of the whole output; each scheme change repaints our frame, which gives mutter
    something to send."""
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    cast = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
                          "org.gnome.Mutter.ScreenCast")
    session_path = cast.CreateSession({})
    session = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", session_path),
                             "org.gnome.Mutter.ScreenCast.Session")
    stream = session.RecordArea(0, 0, 1024, 768, {"cursor-mode": dbus.UInt32(0)})
    nodes, loop = [], GLib.MainLoop()
    bus.add_signal_receiver(lambda node: (nodes.append(int(node)), loop.quit()), "PipeWireStreamAdded",
                            "org.gnome.Mutter.ScreenCast.Stream", None, stream)
    session.Start()
    GLib.timeout_add(5000, loop.quit)
    loop.run()
    grab = subprocess.Popen(["gst-launch-1.0", "-q", "pipewiresrc", f"path={nodes[0]}", "always-copy=true",
                             "num-buffers=5", "!", "videoconvert", "!", "pngenc", "!", "multifilesink",
                             f"location={folder}/frame%d.png"], env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    for i in range(4):  # the last change sets the scheme wanted
        portal.set(APPEARANCE, "color-scheme", 1 if (scheme == "dark") == (i % 2 == 1) else 2)
        time.sleep(0.7)
    try:
        grab.wait(timeout=5)
    except subprocess.TimeoutExpired:
        grab.kill()
    session.Stop()
    frames = sorted((f for f in os.listdir(folder) if f.startswith("frame")), key=lambda f: int(f[5:-4]))
    if not frames:
        sys.exit("no picture came from mutter's screen cast")
    return from_ppm(subprocess.run(["convert", os.path.join(folder, frames[-1]), "-depth", "8", "ppm:-"],
                                   capture_output=True, check=True).stdout)


def run(program, pictures, scheme, focused):
    work, runtime, _, folder = prepare_run("mirufeza-gnome-frames.", program, b"[moji]\r\n1=Apple\r\n")
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(XDG_RUNTIME_DIR=runtime)
    processes = []

    def start(command, **extra):
        processes.append(subprocess.Popen(command, env=dict(environment, **extra), cwd=folder,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    portal = None
    try:
        start(["pipewire"])
        time.sleep(0.5)
        start(["wireplumber"])
        start(["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=gnome-frames",
               "--virtual-monitor", "1024x768"])
        if wait_for(lambda: os.path.exists(os.path.join(runtime, "gnome-frames")), 15) is None:
            sys.exit("mutter did not come up")
        time.sleep(1)
        environment["WAYLAND_DISPLAY"] = "gnome-frames"
        portal = Portal(environment, [(APPEARANCE, "color-scheme", 1 if scheme == "dark" else 2)])
        gtk = dict(GDK_BACKEND="wayland", **({"GTK_THEME": "Adwaita:dark"} if scheme == "dark" else {}))
        windows = [(["/usr/bin/python3", "-c", GTK_WINDOW], gtk),
                   ([os.path.join(folder, "mirufeza")], dict(QT_QPA_PLATFORM="wayland"))]
        for command, extra in windows if focused == "ours" else reversed(windows):
            start(command, **extra)  # the last one mapped has the focus
            time.sleep(2.5)
        shot = capture(environment, work, portal, scheme)
        with open(os.path.join(pictures, f"{scheme}-{focused}-focused.ppm"), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % shot[:2] + shot[2])
        focused_line, other_line = LINES[scheme]
        bars = {"focused": title_bars(shot, focused_line), "not focused": title_bars(shot, other_line)}
        for state, found in bars.items():
            for bar in found:
                owner = "ours" if (bar[1] == 321) else "GTK 3" if bar[1] == 300 else f"{bar[1]} px wide"
                print(f"{scheme}, {state}, {owner}: {figures(shot, bar)}")
    finally:
        if portal:
            portal.stop()
        for process in reversed(processes):
            process.kill()
        shutil.rmtree(work, ignore_errors=True)


def main():
    program, pictures = os.path.abspath(sys.argv[1]), sys.argv[2]
    for scheme in ("light", "dark"):
        for focused in ("ours", "gtk"):
            run(program, pictures, scheme, focused)
    print(f"pictures: {pictures}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
