"""The program's accessibility tree, as a screen reader reads it: starts a private accessibility
bus inside the D-Bus session the test runs in (dbus-run-session), lets the program expose its tree
without a screen reader running, and finds, reads and presses controls over AT-SPI. Works on any
display server, X11 or Wayland."""
import subprocess
import time

import pyatspi
from gi.repository import GLib

from mirufeza_e2e import checks, program


class AccessibilityBus:
    def __enter__(self):
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *exc):
        # SIGTERM: the launcher then stops the bus it started.
        self.launcher.terminate()
        try:
            self.launcher.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.launcher.kill()


def spin(seconds):
    """Lets events arrive while waiting."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(predicate, seconds=10.0):
    """checks.wait_for with events arriving meanwhile; the tree changes under us while windows
    come and go, so an error in the predicate counts as not yet."""
    return checks.wait_for(predicate, seconds, pause=lambda: spin(0.05), passing=Exception)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def frame(pid, name, seconds=10.0):
    """The shown window of the program with that caption."""
    def find():
        app = application(pid)
        if app is None:
            return None
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name == name and pyatspi.STATE_SHOWING in child.getState().getStates():
                return child
        return None
    return wait_for(find, seconds)


def role_name(accessible):
    """The name of the accessible's role. AT-SPI calls one role "push button" on Debian 12 and
    "button" on Debian 13: it is the same role (the same number), named here as before."""
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


def controls(window):
    """(role, name, description, accessible) of each control of a window, in the tree's order."""
    found = []
    for i in range(window.childCount):
        child = window.getChildAtIndex(i)
        found.append((role_name(child), child.name, child.description, child))
    return found


def control(window, name):
    for role, control_name, _, accessible in controls(window):
        if control_name == name:
            return accessible
    return None


def press(accessible):
    """Presses a button or radio button through its AT-SPI action, as a screen reader does."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "click", "Toggle", "toggle"):
        if wanted in names:
            return action.doAction(names.index(wanted))
    return action.doAction(0)


def focused(window):
    for _, _, _, accessible in controls(window):
        if pyatspi.STATE_FOCUSED in accessible.getState().getStates():
            return accessible.name
    return None


def start(folder, **environment):
    """Starts the program with its accessibility tree exposed, in the caller's home."""
    return program.start(folder, private_home=False, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **environment)
