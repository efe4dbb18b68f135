#!/usr/bin/env python3
"""A Debian package as a user gets it. Runs as root under the private X session of xvfb-session.sh,
in a mount namespace of its own (scripts/package --check starts it so): makes a fresh root of the
package's release, a copy-on-write overlay over the kept minbase root of scripts/debian-root,
installs the package there with `apt install ./<file>`, checks its files under /usr and its
dependencies, then starts the desktop entry's command there as an ordinary user of that root on
this X server: the main window, 設定, a word typed and 設定完了, the word in the user's own settings
file, 終了; started again after the user's copy of the program went stale (as after an upgrade),
the copy is renewed and the settings stay. Usage: deb_e2e.py <package file>"""
import os
import re
import subprocess
import shutil
import sys
import tempfile
import time

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre, in_text
from mirufeza_e2e.program import MAIN, SETTINGS, entry, quit_program
from mirufeza_e2e.x11 import click, run, window, windows

APP_ID = "io.github.mirufeza.Mirufeza"
RELEASES = {"deb12": "bookworm", "deb13": "trixie"}
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEBIAN_ROOT = os.path.join(SOURCE, "scripts", "debian-root")
ROOTS = os.environ.get("MIRUFEZA_ROOTS", "/var/cache/mirufeza-ci")
USER = "tester"
WORD = "mirufeza"


def in_root(root, command, *options):
    return [DEBIAN_ROOT, "run", *options, root] + command


def fresh_root(base, work):
    """A root that starts as base and takes every change in a tmpfs of its own."""
    changes = os.path.join(work, "changes")
    os.mkdir(changes)
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", changes], check=True)
    for name in ("upper", "work"):
        os.mkdir(os.path.join(changes, name))
    root = os.path.join(work, "root")
    os.mkdir(root)
    subprocess.run(["mount", "-t", "overlay", "overlay", "-o",
                    f"lowerdir={base},upperdir={changes}/upper,workdir={changes}/work", root], check=True)
    return root


def account(root, name):
    for line in open(os.path.join(root, "etc", "passwd"), encoding="utf-8"):
        fields = line.split(":")
        if fields[0] == name:
            return int(fields[2]), int(fields[3])
    return None


def start(root, uid, gid, command):
    """The command run in the root as the user, on this X server; its process is the program's."""
    return subprocess.Popen(in_root(root, ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups"] + command,
                                    "--env", f"DISPLAY={os.environ['DISPLAY']}", "--env", f"HOME=/home/{USER}",
                                    "--env", f"USER={USER}", "--bind", "/tmp/.X11-unix:/tmp/.X11-unix"), cwd="/")


def main():
    work = tempfile.mkdtemp(prefix="mirufeza-deb.")
    try:
        return test(os.path.abspath(sys.argv[1]), work)
    finally:
        for mount in ("root", "changes"):
            subprocess.run(["umount", "--lazy", os.path.join(work, mount)], stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def test(package, work):
    name = os.path.basename(package)
    release = re.search(r"\+(deb\d+)_", name)
    check(release and release.group(1) in RELEASES, f"the file names a known release: {name}")
    if not (release and release.group(1) in RELEASES):
        return outcome()
    codename = RELEASES[release.group(1)]

    depends = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True, text=True).stdout
    check(re.search(r"\blibqt6widgets6\b", depends) and re.search(r"\blibc6 \(>=", depends),
          f"the dependencies name the linked libraries with their versions: {depends.strip()}")

    base = subprocess.run([DEBIAN_ROOT, "ensure", codename], check=True, capture_output=True, text=True).stdout.strip()
    # What apt fetches is kept for the next run.
    archives = os.path.join(ROOTS, f"archives-{codename}")
    os.makedirs(os.path.join(archives, "partial"), exist_ok=True)
    root = fresh_root(base, work)

    install = f"cd /mnt/package && apt install -y -q -o APT::Keep-Downloaded-Packages=true ./{name}"
    result = subprocess.run(in_root(root, ["sh", "-c", install],
                                    "--bind", f"{os.path.dirname(package)}:/mnt/package",
                                    "--bind", f"{archives}:/var/cache/apt/archives",
                                    "--env", "DEBIAN_FRONTEND=noninteractive"),
                            cwd="/", capture_output=True, text=True)
    check(result.returncode == 0, f"apt install ./{name} into a fresh {codename} root")
    if result.returncode != 0:
        print(result.stdout[-4000:], result.stderr[-4000:], file=sys.stderr)
        return outcome()

    installed = {
        "program": "usr/lib/mirufeza/mirufeza",
        "desktop entry": f"usr/share/applications/{APP_ID}.desktop",
        "metadata": f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        "icon": f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "small icon": f"usr/share/icons/hicolor/32x32/apps/{APP_ID}.png",
    }
    for what, path in installed.items():
        check(os.path.isfile(os.path.join(root, path)), f"the {what} is installed as /{path}")
    for command in (["desktop-file-validate", os.path.join(root, installed["desktop entry"])],
                    ["appstreamcli", "validate", "--no-net", os.path.join(root, installed["metadata"])]):
        result = subprocess.run(command, capture_output=True, text=True)
        check(result.returncode == 0 and "error" not in result.stdout.lower(),
              f"{command[0]} passes on the installed file: {result.stdout.strip()} {result.stderr.strip()}")
    desktop = open(os.path.join(root, installed["desktop entry"]), encoding="utf-8").read()
    exec_line = re.search(r"^Exec=(.*)$", desktop, re.M)
    command = exec_line.group(1).split() if exec_line else ["mirufeza"]
    check(os.access(os.path.join(root, "usr", "bin", command[0]), os.X_OK),
          f"the desktop entry's command {command[0]} is a program in /usr/bin")

    subprocess.run(in_root(root, ["useradd", "--create-home", "--user-group", USER]), cwd="/", check=True)
    uid, gid = account(root, USER)
    folder = os.path.join(root, "home", USER, ".local", "share", "mirufeza")
    settings_file = os.path.join(folder, "s", "ss.dat")

    # First start: the user's own folder is made; a word typed is stored there.
    process = start(root, uid, gid, command)
    main_window = window(MAIN, process.pid, 20)
    check(main_window is not None, f"the installed program shows its main window on {codename}")
    if not main_window:
        process.kill()
        return outcome()
    click(main_window, centre(MAIN_CONTROLS["Button4"]))
    settings_window = window(SETTINGS, process.pid)
    check(settings_window is not None, "設定 brings up the settings window")
    if settings_window:
        click(settings_window, in_text(SETTINGS_CONTROLS["Edit2"]))
        run("xdotool", "key", "ctrl+a", "BackSpace")
        run("xdotool", "type", "--delay", "100", WORD)
        time.sleep(0.4)
        click(settings_window, centre(SETTINGS_CONTROLS["Button2"]))
        check(wait_for(lambda: not windows(SETTINGS, process.pid), 5) is not None, "設定完了 hides the settings window")
    stored = open(settings_file, "rb").read() if os.path.isfile(settings_file) else b""
    check(entry(stored, "moji", "1") == WORD.encode(),
          f"the word is stored in the user's ~/.local/share/mirufeza/s/ss.dat: {entry(stored, 'moji', '1')!r}")
    check(os.path.isfile(settings_file) and os.stat(settings_file).st_uid == uid, "the settings file is the user's")
    check(not os.path.exists(os.path.join(root, "usr", "lib", "mirufeza", "s")), "nothing is written under /usr")
    quit_program(process, main_window, "終了 ends the installed program with exit code 0")

    # A stale copy, as after an upgrade of the package: renewed at the next start; the settings stay.
    copy = os.path.join(folder, "mirufeza")
    with open(copy, "ab") as f:
        f.write(b"\0")
    process = start(root, uid, gid, command)
    main_window = window(MAIN, process.pid, 20)
    check(main_window is not None, "the program starts again")
    original = open(os.path.join(root, installed["program"]), "rb").read()
    check(open(copy, "rb").read() == original, "the user's copy of the program is renewed from the installed one")
    check(os.path.isfile(settings_file) and open(settings_file, "rb").read() == stored, "the settings stay")
    if main_window:
        quit_program(process, main_window, "終了 ends it again with exit code 0")
    else:
        process.kill()
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
