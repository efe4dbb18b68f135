"""A private headless mutter (GNOME's compositor) for measurements on Wayland: a virtual monitor
at a given rate, its own socket in a private runtime folder; run inside dbus-run-session. It
draws no window frames (Qt draws its own) and offers no screenshots to a plain client."""
import os
import subprocess
import time

from mirufeza_e2e.checks import wait_for

SOCKET = "mirufeza-mutter"


def start_mutter(runtime, rate=60):
    """Returns the path of its socket (None if it did not come up) and the process."""
    os.mkdir(runtime, 0o700)
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(XDG_RUNTIME_DIR=runtime)
    mutter = subprocess.Popen(["mutter", "--headless", "--wayland", "--no-x11", f"--wayland-display={SOCKET}",
                               "--virtual-monitor", f"1024x768@{rate}"],
                              env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = os.path.join(runtime, SOCKET)
    if wait_for(lambda: os.path.exists(socket), 15) is None:
        return None, mutter
    time.sleep(1)
    return socket, mutter
