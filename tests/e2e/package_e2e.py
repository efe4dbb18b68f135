#!/usr/bin/env python3
"""The release archive as a user gets it, under the private X session of xvfb-session.sh: packs a
build folder with scripts/package, unpacks the archive into a temporary folder whose path needs
quoting, checks what the folder holds and that nothing points back into the build folder,
validates the desktop entry and metadata, starts the program from there, presses 設定 and 設定完了
and finds the settings file written in the unpacked folder, and runs install-desktop-entry with a
temporary home. Usage: package_e2e.py <source folder> <build folder> <project version>"""
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

from mirufeza_e2e.checks import check, outcome, wait_for
from mirufeza_e2e.controls import MAIN_CONTROLS, SETTINGS_CONTROLS, centre
from mirufeza_e2e.program import MAIN, SETTINGS, quit_program
from mirufeza_e2e.x11 import click, window, windows

APP_ID = "io.github.mirufeza.Mirufeza"


def exec_path(value):
    """The program of a desktop entry's Exec= value: string escapes first, then the quoting rules."""
    unescaped = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m.group(1), m.group(1)),
                       value)
    assert unescaped.startswith('"'), unescaped
    argument, i = "", 1
    while unescaped[i] != '"':
        if unescaped[i] == "\\":
            i += 1
        argument += unescaped[i]
        i += 1
    return argument.replace("%%", "%")


def desktop_values(path):
    values = {}
    for line in open(path, encoding="utf-8"):
        key, sep, value = line.rstrip("\n").partition("=")
        if sep:
            values[key] = value
    return values


def main():
    source, build, version = sys.argv[1:4]
    name = f"mirufeza-{version}-linux-x86_64"
    work = tempfile.mkdtemp(prefix="mirufeza-package.")
    try:
        subprocess.run([os.path.join(source, "scripts", "package"), "--from", build, "--into", work],
                       check=True, stdout=subprocess.DEVNULL)
        archive = os.path.join(work, name + ".tar.gz")
        check(os.path.isfile(archive), f"scripts/package makes {name}.tar.gz")

        with tarfile.open(archive) as tar:
            members = tar.getmembers()
            tops = {m.name.split("/")[0] for m in members}
            check(tops == {name}, f"one top folder {name}: {sorted(tops)}")
            inside = {m.name.split("/", 1)[1] for m in members if "/" in m.name}
            wanted = {"mirufeza", "s", "README.md", "LICENSE", "install-desktop-entry", f"{APP_ID}.desktop",
                      f"{APP_ID}.metainfo.xml", f"{APP_ID}.svg", f"{APP_ID}.png"}
            check(wanted <= inside, f"the folder holds the program, s/, icon, entry, metadata, README, licence: "
                                    f"missing {sorted(wanted - inside)}")
            check(not [n for n in inside if n.startswith("s/")], "s/ is empty")
            # Unpacked by a user into a folder whose path needs quoting in a desktop entry.
            place = os.path.join(work, "unpacked 100% $HOME \"ミルフェザ\"")
            os.mkdir(place)
            tar.extractall(place)
        folder = os.path.join(place, name)
        check(os.access(os.path.join(folder, "s"), os.W_OK), "s/ is writable once unpacked")

        # Nothing of the build tree: no run path, libraries by name only, and the build folder's
        # path in no other file. (A sanitizer build keeps source paths of generated files in its
        # data, which loads nothing; the release build has none.)
        dynamic = subprocess.run(["readelf", "-d", os.path.join(folder, "mirufeza")], capture_output=True,
                                 text=True).stdout
        check("RPATH" not in dynamic and "RUNPATH" not in dynamic, "the program has no RPATH or RUNPATH")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", dynamic)
        check(needed and not [n for n in needed if "/" in n], f"the program needs libraries by name only: {needed}")
        build_path = os.path.realpath(build).encode()
        holding = [f for f in sorted(inside) if f != "mirufeza" and os.path.isfile(os.path.join(folder, f))
                   and build_path in open(os.path.join(folder, f), "rb").read()]
        check(not holding, f"no other file holds the build folder's path: {holding}")

        # The metadata and the desktop entry as they are carried.
        for command in (["appstreamcli", "validate", "--no-net", os.path.join(folder, f"{APP_ID}.metainfo.xml")],
                        ["desktop-file-validate", os.path.join(folder, f"{APP_ID}.desktop")]):
            result = subprocess.run(command, capture_output=True, text=True)
            check(result.returncode == 0 and "error" not in result.stdout.lower(),
                  f"{command[0]} passes: {result.stdout.strip()} {result.stderr.strip()}")
        metainfo = open(os.path.join(folder, f"{APP_ID}.metainfo.xml"), encoding="utf-8").read()
        check(f'<release version="{version}"' in metainfo, "the metadata carries the version")
        check(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>" in metainfo,
              "the metadata launches the desktop entry")
        readme = open(os.path.join(folder, "README.md"), encoding="utf-8").read()
        check("MIT" in readme and "apt install" in readme, "the README names the licence and the apt install line")

        # Started from the unpacked folder: 設定, 設定完了, the settings file lands there.
        # In a build with the address checker, its symbolizer hangs at exit on this folder's path
        # (blanks, "%", "$", quotes): reports here give modules and offsets without names. The
        # leak checker is off too: without names it cannot tell Qt 6.8's own start-up leak
        # (sanitize/Defaults.cpp) from ours; every other end-to-end test checks this program for
        # leaks with names.
        process = subprocess.Popen([os.path.join(folder, "mirufeza")], cwd=work,
                                   env=dict(os.environ, ASAN_OPTIONS="symbolize=0:detect_leaks=0"))
        main_window = window(MAIN, process.pid)
        check(main_window is not None, "the unpacked program shows its main window")
        if main_window:
            click(main_window, centre(MAIN_CONTROLS["Button4"]))
            settings_window = window(SETTINGS, process.pid)
            check(settings_window is not None, "設定 brings up the settings window")
            if settings_window:
                click(settings_window, centre(SETTINGS_CONTROLS["Button2"]))
                check(wait_for(lambda: not windows(SETTINGS, process.pid), 5) is not None,
                      "設定完了 hides the settings window")
            settings_file = os.path.join(folder, "s", "ss.dat")
            check(os.path.isfile(settings_file), "設定完了 writes s/ss.dat inside the unpacked folder")
            quit_program(process, main_window, "Quit ends the unpacked program with exit code 0")
        else:
            process.kill()

        # install-desktop-entry, with a home of its own.
        home = os.path.join(work, "home")
        os.mkdir(home)
        environment = dict(os.environ, HOME=home)
        environment.pop("XDG_DATA_HOME", None)
        result = subprocess.run([os.path.join(folder, "install-desktop-entry")], env=environment,
                                capture_output=True, text=True, cwd="/")
        entry = os.path.join(home, ".local", "share", "applications", f"{APP_ID}.desktop")
        check(result.returncode == 0 and os.path.isfile(entry),
              f"install-desktop-entry writes {entry}: {result.stderr.strip()}")
        if os.path.isfile(entry):
            result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            check(result.returncode == 0 and not result.stdout.strip(),
                  f"the written entry passes desktop-file-validate: {result.stdout.strip()}")
            values = desktop_values(entry)
            check(exec_path(values.get("Exec", '""')) == os.path.join(folder, "mirufeza"),
                  f"Exec= starts the unpacked program: {values.get('Exec')}")
            check(values.get("Icon") == os.path.join(folder, f"{APP_ID}.svg").replace("\\", "\\\\")
                  and os.path.isfile(os.path.join(folder, f"{APP_ID}.svg")),
                  f"Icon= is the unpacked icon: {values.get('Icon')}")
            check(values.get("Path") == folder, f"Path= is the unpacked folder: {values.get('Path')}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
