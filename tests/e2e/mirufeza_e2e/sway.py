"""A private headless sway (wlroots) for the tests on Wayland: its own runtime folder, no input
devices, the pixman renderer, one output at a given rate; the pixels come from grim. sway refuses
to run as root, so it runs as the unprivileged user "nobody", who owns its runtime folder; the
program and grim reach its socket by its full path."""
import json
import os
import subprocess
import time

from mirufeza_e2e import accounts, wayland
from mirufeza_e2e.checks import wait_for
from mirufeza_e2e.pixels import from_ppm

DISPLAY_TITLE = "サブリミナル実行中"
BLANK = "　" * 18  # the blank slot as the settings window stores it
LIME, RED, BLUE = 0x00FF00, 0x0000FF, 0xFF0000  # settings file values (0xBBGGRR)


def write_settings(folder):
    """The program's folder with a settings file of a lime background, red words and a blue status
    line, three words and the blank slot, the cycle about to draw the first word."""
    os.makedirs(os.path.join(folder, "s"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(f"[iroH]\r\n1={LIME}\r\n[iroM]\r\n1={RED}\r\n[iroJ]\r\n1={BLUE}\r\n"
                f"[moji]\r\n1=Apple\r\n2=Banana\r\n3=Cherry\r\n4={BLANK}\r\n[jun]\r\n1=3\r\n".encode("cp932"))


def window_node(runtime, title=DISPLAY_TITLE):
    """The program's window of that title in sway's tree (a dict of sway's IPC), or None."""
    sockets = [n for n in os.listdir(runtime) if n.startswith("sway-ipc.")]
    if not sockets:
        return None
    tree = subprocess.run(["swaymsg", "-s", os.path.join(runtime, sockets[0]), "-t", "get_tree", "-r"],
                          capture_output=True, text=True, timeout=10).stdout

    def find(node):
        if node.get("name") == title and node.get("pid"):
            return node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = find(child)
            if found:
                return found
        return None
    return find(json.loads(tree)) if tree else None


def start_sway(runtime, rate=144, config_lines=()):
    """A headless sway with a 1024x768 output at rate Hz and more lines of configuration, its
    runtime folder made at runtime;
    returns the path of its socket (None if it did not come up) and the process."""
    account = accounts.account()
    parent = os.path.dirname(runtime)
    os.chmod(parent, os.stat(parent).st_mode | 0o011)  # the user passes through, reads nothing
    os.mkdir(runtime, 0o700)
    os.chown(runtime, account.pw_uid, account.pw_gid)
    config = os.path.join(runtime, "config")
    with open(config, "w") as f:
        f.write("\n".join([f"output HEADLESS-1 mode 1024x768@{rate}Hz", "xwayland disable", *config_lines, ""]))
    environment = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=runtime, XDG_RUNTIME_DIR=runtime,
                       WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
    command = ["sway", "-c", config]
    if os.getuid() == 0:
        command = accounts.as_user(account, command)
    sway = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def socket():
        names = [n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
        return os.path.join(runtime, names[0]) if names else None
    found = wait_for(socket, 10)
    if found:
        time.sleep(0.3)
    return found, sway


def program_environment(socket, runtime):
    """What the program needs to run on that sway: the socket's full path, and a runtime folder of
    its own (runtime, made here) that it owns."""
    os.makedirs(runtime, 0o700, exist_ok=True)
    return dict(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime)


def screenshot(socket):
    """The whole output as (width, height, RGB bytes), or None."""
    shot = subprocess.run(["grim", "-t", "ppm", "-"], env=dict(os.environ, WAYLAND_DISPLAY=socket),
                          capture_output=True, timeout=10)
    return from_ppm(shot.stdout) if shot.returncode == 0 and shot.stdout else None


# A compositor (sway, mutter) is ended as Weston is.
stop = wayland.stop
