"""The program's windows under X, driven and read as a person would with xdotool, xwininfo, xprop
and ImageMagick: finding windows, clicking points of their client areas, pressing keys, grabbing
their pixels, reading the window manager's hints. Points are (x, y) in client pixels."""
import os
import re
import subprocess
import threading
import time

from mirufeza_e2e.checks import wait_for
from mirufeza_e2e.pixels import from_ppm

SESSION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "xvfb-session.sh")


def in_own_session(command):
    """The command run inside a private X session of its own (xvfb-session.sh)."""
    return [SESSION, "--", *command]


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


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


def click_now(wid, point):
    """Clicks at a point of the window's client area and returns at once."""
    ox, oy, _, _ = client_origin(wid)
    run("xdotool", "mousemove", str(ox + point[0]), str(oy + point[1]), "click", "1")


def click(wid, point):
    """Clicks at a point of the window's client area."""
    click_now(wid, point)
    time.sleep(0.15)


def restore(wid):
    run("xdotool", "windowactivate", "--sync", wid)
    time.sleep(0.3)


# Held while a window is brought to the front and clicked or typed into, so that programs driven
# side by side from several threads each get only their own clicks.
screen = threading.Lock()


def press(wid, point):
    """Brings the window to the front and clicks a point of its client area."""
    with screen:
        restore(wid)
        click(wid, point)


def press_key(wid, name):
    """Brings the window to the front and presses a key."""
    with screen:
        restore(wid)
        run("xdotool", "key", name)


def grab(wid):
    """The window's client area from the screen: (width, height, rows of (r, g, b))."""
    x, y, w, h = client_origin(wid)
    return from_ppm(subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8",
                                    "ppm:-"], capture_output=True).stdout)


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


class Framebuffer:
    """The screen of an Xvfb session started with --framebuffer (xvfb-session.sh), read straight from
    the file that Xvfb keeps as its screen: fast enough to see what stood on the screen for one
    refresh. Only 24-bit screens (32 bits a pixel, blue first)."""

    def __init__(self, path=None):
        import mmap
        import struct
        self.file = open(path or os.environ["XVFB_FRAMEBUFFER"], "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, prot=mmap.PROT_READ)
        fields = struct.unpack(">25I", self.map[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        bits_per_pixel, self.stride, colours = fields[11], fields[12], fields[19]
        assert bits_per_pixel == 32, "a 24-bit screen is needed"
        self.start = header_size + 12 * colours

    def close(self):
        self.map.close()
        self.file.close()

    def pixel(self, x, y):
        """(r, g, b) at a point of the screen."""
        at = self.start + y * self.stride + 4 * x
        b, g, r = self.map[at:at + 3]
        return r, g, b

    def rightmost(self, color, left, top, width, rows):
        """The largest x in [left, left + width) of the pixels exactly of that (r, g, b) on those
        rows of the screen, or None."""
        r, g, b = color
        wanted = re.compile(re.escape(bytes((b, g, r))))
        found = None
        for y in rows:
            at = self.start + (top + y) * self.stride + 4 * left
            line = self.map[at:at + 4 * width]
            for m in wanted.finditer(line):
                if m.start() % 4 == 0:
                    found = max(found or 0, left + m.start() // 4)
        return found


class Pointer:
    """The mouse driven through the XTEST extension from this process: each call returns once the X
    server has taken the move, press or release in (xdotool starts a process for each, some
    milliseconds late), so the moment of a release is known to a fraction of a millisecond."""

    def __init__(self):
        import ctypes
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        assert self.display, "no X display"

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def move(self, wid, point):
        """To a point of the window's client area."""
        ox, oy, _, _ = client_origin(wid)
        self.move_to(ox + point[0], oy + point[1])

    def move_to(self, x, y):
        """To a point of the screen."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)
