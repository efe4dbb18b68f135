"""A private headless Weston for the tests on Wayland: no X server, no input devices (controls are
pressed over AT-SPI); the pixels come from weston-screenshooter."""
import os
import shutil
import subprocess
import tempfile
import time

from mirufeza_e2e.checks import wait_for
from mirufeza_e2e.pixels import from_ppm

SOCKET = "mirufeza-e2e"


def prepare_run(prefix, program, settings):
    """A temporary folder for one run: (folder, Weston's private runtime folder, a folder for the
    screenshots, the program's folder with the program and `settings` as its s/ss.dat)."""
    work = tempfile.mkdtemp(prefix=prefix)
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    shots = os.path.join(work, "shots")
    os.mkdir(shots)
    folder = os.path.join(work, "program")
    os.makedirs(os.path.join(folder, "s"))
    shutil.copy2(program, os.path.join(folder, "mirufeza"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(settings)
    return work, runtime, shots, folder


def screenshot(folder, environment):
    """The whole output as (width, height, RGB bytes)."""
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    subprocess.run(["weston-screenshooter"], cwd=folder, env=environment, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shots = os.listdir(folder)
    if not shots:
        return None
    return from_ppm(subprocess.run(["convert", os.path.join(folder, shots[0]), "-depth", "8", "ppm:-"],
                                   capture_output=True).stdout)


def start_weston(runtime, config=None):
    """A headless Weston on its own socket in the runtime folder (mode 700), with an optional
    weston.ini; returns the environment that reaches it, with no X display in it, and the process."""
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET)
    command = ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", f"--socket={SOCKET}",
               "--width=1280", "--height=800", "--idle-time=0"]
    if config:
        command.append(f"--config={config}")
    weston = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return environment, weston


def weston_is_up(runtime):
    if wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 10) is None:
        return False
    time.sleep(0.5)
    return True


def program_environment(environment):
    """What the program needs to run on that Weston."""
    return dict(QT_QPA_PLATFORM="wayland", **{k: environment[k] for k in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY")})


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
