#!/usr/bin/env python3
"""The program's three windows under KDE's compositor (KWin on Wayland, a private virtual
output; run inside dbus-run-session, whose bus carries the program's accessibility): 設定 and Fast
are pressed over AT-SPI, then KWin's own scripting tells, for each window, the frame it drew, its
outer size, what its frame and window menu offer (minimise, maximise, close), and the desktop
entry it took the window for. The main and settings windows keep KWin's frame with minimise and
close; the display window draws its own frame, title bar without boxes, 443x86 outside, and
KWin offers no box of its own for it.

KWin is too heavy for the test command: scripts/kwin-frames runs this.
Usage: kwin_frames.py [--picture PATH] <path of mirufeza>"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from mirufeza_e2e import accounts, atspi as at
from mirufeza_e2e.checks import check, outcome, wait_for

SOCKET = "kwin-mirufeza"
MARK = "mirufeza-window:"
MAIN, SETTINGS, DISPLAY = "ノルヴァン+α", "設定・・・ノルヴァン＋α0.8", "サブリミナル実行中"
APP_ID = "io.github.mirufeza.Mirufeza"
# Every window KWin manages, as one line each on KWin's standard output.
SCRIPT = """
const windows = workspace.clientList();
for (let i = 0; i < windows.length; ++i) {
    const w = windows[i];
    const f = w.frameGeometry;
    const b = w.bufferGeometry;
    print("%s" + JSON.stringify({
        caption: w.caption, minimizable: w.minimizable, maximizable: w.maximizable,
        closeable: w.closeable, minimized: w.minimized, desktopFileName: w.desktopFileName,
        frame: [f.x, f.y, f.width, f.height], surface: [b.x, b.y, b.width, b.height]}));
}
""" % MARK


def as_user(account, command, environment):
    return accounts.as_user(account, ["env", "-i"] + [f"{k}={v}" for k, v in environment.items()] + command)


def start_kwin(work, log):
    """KWin as the unprivileged user, on a private session bus; returns (process, socket path,
    KWin's environment with its bus address), the socket None if it did not come up."""
    account = accounts.account()
    os.chmod(work, 0o711)
    runtime = os.path.join(work, "kwin")
    os.mkdir(runtime, 0o700)
    # A copy of the binary: the installed one carries a file capability a container may refuse.
    binary = os.path.join(work, "kwin_wayland")
    shutil.copy(shutil.which("kwin_wayland"), binary)
    os.chmod(binary, 0o755)
    # The desktop entry, so that KWin finds the program's name and icon by its application id.
    applications = os.path.join(runtime, "share", "applications")
    os.makedirs(applications)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    # As the archive's install-desktop-entry writes it: the icon by its path.
    icon = os.path.join(runtime, "share", APP_ID + ".svg")
    shutil.copy(os.path.join(root, "app", "icons", "mirufeza.svg"), icon)
    with open(os.path.join(root, "app", APP_ID + ".desktop")) as f:
        entry = f.read().replace(f"Icon={APP_ID}", f"Icon={icon}")
    with open(os.path.join(applications, APP_ID + ".desktop"), "w") as f:
        f.write(entry)
    for folder, _, files in os.walk(runtime):
        os.chown(folder, account.pw_uid, account.pw_gid)
        for name in files:
            os.chown(os.path.join(folder, name), account.pw_uid, account.pw_gid)
    environment = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=runtime, XDG_RUNTIME_DIR=runtime,
                       XDG_DATA_HOME=os.path.join(runtime, "share"), XDG_CONFIG_HOME=os.path.join(runtime, "config"),
                       KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
    bus_file = os.path.join(runtime, "bus")
    # KWin's process id too: ending dbus-run-session would leave KWin running.
    command = ["dbus-run-session", "--", "sh", "-c",
               f'echo "$DBUS_SESSION_BUS_ADDRESS" > {bus_file}; echo $$ > {runtime}/pid; exec {binary} --virtual '
               f'--width 1024 --height 768 --socket {SOCKET} --no-lockscreen']
    kwin = subprocess.Popen(as_user(account, command, environment), stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    socket = wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)) and os.path.join(runtime, SOCKET), 20)
    if socket:
        with open(bus_file) as f:
            environment["DBUS_SESSION_BUS_ADDRESS"] = f.read().strip()
        time.sleep(1)
    return kwin, socket, environment, account


def stop_kwin(session, pid_file):
    """Ends KWin, then whatever is left of its process group (its session bus)."""
    try:
        with open(pid_file) as f:
            os.kill(int(f.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    try:
        session.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(session.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    if session.poll() is None:
        session.kill()
        session.wait()


def kwin_call(account, environment, path, method, *arguments):
    return subprocess.run(as_user(account, ["gdbus", "call", "--session", "--dest", "org.kde.KWin",
                                            "--object-path", path, "--method", method, *arguments], environment),
                          capture_output=True, text=True, timeout=20)


# Maximises a window as KWin's shortcut or window menu does.
MAXIMIZE = """
const windows = workspace.clientList();
for (let i = 0; i < windows.length; ++i) {
    if (windows[i].caption == "%s")
        windows[i].setMaximize(true, true);
}
"""
# Minimises a window as the minimise box in KWin's frame or KWin's shortcut does.
MINIMIZE = """
const windows = workspace.clientList();
for (let i = 0; i < windows.length; ++i) {
    if (windows[i].caption == "%s")
        windows[i].minimized = true;
}
"""


def run_script(work, account, environment, text):
    """Runs a script inside KWin; False if KWin did not take it."""
    script = os.path.join(work, "kwin", f"script-{time.monotonic_ns()}.js")
    with open(script, "w") as f:
        f.write(text)
    os.chown(script, account.pw_uid, account.pw_gid)
    loaded = kwin_call(account, environment, "/Scripting", "org.kde.kwin.Scripting.loadScript", script,
                       f"mirufeza-{time.monotonic_ns()}")
    number = loaded.stdout.strip().strip("(),")
    for path in (f"/Scripting/Script{number}", f"/{number}"):
        if kwin_call(account, environment, path, "org.kde.kwin.Script.run").returncode == 0:
            time.sleep(1)
            return True
    return False


def windows_as_kwin_sees_them(work, account, environment, log_path):
    """Each window KWin manages, by its caption, as KWin's scripting reports it."""
    with open(log_path, "w"):
        pass  # only this listing's lines
    if not run_script(work, account, environment, SCRIPT):
        return None
    seen = {}
    with open(log_path, errors="replace") as f:
        for line in f:
            if MARK in line:
                window = json.loads(line.split(MARK, 1)[1])
                seen[window["caption"]] = window
    return seen


SHOOTER = """
import os, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
read, write = os.pipe()
fds = Gio.UnixFDList.new()
index = fds.append(write)
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen",
    GLib.Variant("(a{sv}h)", ({}, index)), GLib.VariantType("(a{sv})"), 0, 10000, fds, None)
os.close(write)
info = reply.unpack()[0]
data = b""
while len(data) < info["stride"] * info["height"]:  # the list of descriptors keeps the pipe open
    chunk = os.read(read, 1 << 20)
    if not chunk:
        break
    data += chunk
sys.stdout.buffer.write(b"%d %d %d\\n" % (info["width"], info["height"], info["stride"]) + data)
"""


def picture(account, environment, path):
    """The output as KWin shows it, saved as a PNG (ScreenShot2 hands out 32-bit BGRA rows)."""
    shot = subprocess.run(as_user(account, ["/usr/bin/python3", "-c", SHOOTER], environment),
                          capture_output=True, timeout=30)
    if shot.returncode != 0 or b"\n" not in shot.stdout:
        print(shot.stderr.decode(errors="replace")[-1000:], file=sys.stderr)
        return False
    header, data = shot.stdout.split(b"\n", 1)
    width, height, stride = map(int, header.split())
    rgb = b"".join(bytes(data[y * stride + x * 4 + c] for x in range(width) for c in (2, 1, 0))
                   for y in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path], input=rgb, check=True)
    return True


def describe(window):
    boxes = [name for name, key in (("minimise", "minimizable"), ("maximise", "maximizable"),
                                    ("close", "closeable")) if window[key]]
    frame = "no frame of KWin's" if window["frame"] == window["surface"] else "KWin's frame"
    return (f"{window['caption']}: {frame}, outer {window['frame'][2]}x{window['frame'][3]}, "
            f"KWin offers {', '.join(boxes) or 'nothing'}, desktop entry {window['desktopFileName']!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--picture", help="saves the output as KWin shows it after Fast and after 設定 into "
                        "PICTURE-display.png and PICTURE-all.png")
    parser.add_argument("program")
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="mirufeza-kwin.")
    log_path = os.path.join(work, "kwin.log")
    kwin = process = None
    try:
        with open(log_path, "a") as log:  # appended: the listings empty it
            kwin, socket, environment, account = start_kwin(work, log)
        check(socket is not None, "KWin is up")
        if not socket:
            with open(log_path, errors="replace") as f:
                print(f.read()[-3000:], file=sys.stderr)
            return outcome()
        folder = os.path.join(work, "program")
        os.makedirs(os.path.join(folder, "s"))
        shutil.copy2(arguments.program, os.path.join(folder, "mirufeza"))
        own_runtime = os.path.join(work, "runtime")
        os.mkdir(own_runtime, 0o700)
        with at.AccessibilityBus():
            process = at.start(folder, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket,
                               XDG_RUNTIME_DIR=own_runtime)
            main_window = at.frame(process.pid, MAIN, 15)
            check(main_window is not None, "the main window appears")
            if main_window is None:
                return outcome()
            # Fast minimises the main window and hides the others, then shows the display window.
            at.press(at.control(main_window, "ファスト"))
            check(at.frame(process.pid, DISPLAY) is not None, "Fast brings up the display window")
            if arguments.picture:
                at.spin(1)
                check(picture(account, environment, arguments.picture + "-display.png"),
                      f"a picture of the output: {arguments.picture}-display.png")
            at.press(at.control(main_window, "設定"))
            check(at.frame(process.pid, SETTINGS) is not None, "設定 brings up the settings window")
            at.spin(1.5)
            seen = windows_as_kwin_sees_them(work, account, environment, log_path) or {}
            # Maximised by KWin's shortcut or window menu, the display window goes back.
            run_script(work, account, environment, MAXIMIZE % DISPLAY)
            at.spin(1)
            after = (windows_as_kwin_sees_them(work, account, environment, log_path) or {}).get(DISPLAY)
            check(after and after["frame"][2:] == [443, 86],
                  f"maximised by KWin, the display window goes back to 443x86 ({after and after['frame'][2:]})")
            # Minimised by KWin, the settings window comes back with 設定. The display window,
            # which only KWin's own shortcut or window menu can minimise, stays mapped through
            # Fast (closed and shown again at once) and so stays minimised: told, not checked.
            for caption, button in ((SETTINGS, "設定"), (DISPLAY, "ファスト")):
                run_script(work, account, environment, MINIMIZE % caption)
                minimized = (windows_as_kwin_sees_them(work, account, environment, log_path) or {}).get(caption)
                at.press(at.control(main_window, button))
                at.spin(1)
                back = (windows_as_kwin_sees_them(work, account, environment, log_path) or {}).get(caption)
                states = f"({minimized and minimized['minimized']}, then {back and back['minimized']})"
                if caption == SETTINGS:
                    check(minimized and minimized["minimized"] and back and not back["minimized"],
                          f"minimised by KWin, {caption} comes back with {button} {states}")
                else:
                    print(f"  minimised by KWin, then {button}: {caption} minimised {states}")
            if arguments.picture:
                check(picture(account, environment, arguments.picture + "-all.png"),
                      f"a picture of the output: {arguments.picture}-all.png")
        check(set(seen) >= {MAIN, SETTINGS, DISPLAY}, f"KWin's scripting reports the three windows ({list(seen)})")
        for caption in (MAIN, SETTINGS, DISPLAY):
            if caption in seen:
                print("  " + describe(seen[caption]))
        if DISPLAY in seen:
            display = seen[DISPLAY]
            check(display["frame"] == display["surface"],
                  f"the display window has no frame of KWin's: its surface is all of it ({display['surface']})")
            check(display["frame"][2:] == [443, 86], f"the display window is 443x86 outside ({display['frame'][2:]})")
        for caption in (MAIN, SETTINGS):
            if caption in seen:
                window = seen[caption]
                check(window["frame"] != window["surface"] and window["minimizable"] and window["closeable"]
                      and not window["maximizable"], f"{caption}: KWin's frame with minimise and close only")
        check(all(w["desktopFileName"] == APP_ID for w in seen.values()),
              f"every window names the program's desktop entry ({APP_ID})")
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        if kwin:
            stop_kwin(kwin, os.path.join(work, "kwin", "pid"))
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
