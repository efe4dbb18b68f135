#!/usr/bin/env python3
"""What the program relies on of Qt's internals, on Wayland: platform_tests' QtInternalsTest run as
a Wayland client of a private headless Weston (the backing store there is Wayland's shared memory,
and the frame callbacks need Qt's connection and the window's surface).
Usage: qtinternals_wayland_e2e.py <path of platform_tests>"""
import os
import shutil
import subprocess
import sys
import tempfile

from mirufeza_e2e.checks import check, outcome
from mirufeza_e2e.wayland import program_environment, start_weston, stop, weston_is_up


def main():
    work = tempfile.mkdtemp(prefix="mirufeza-qtinternals.")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    environment, weston = start_weston(runtime)
    try:
        check(weston_is_up(runtime), "headless Weston is up")
        run = subprocess.run([sys.argv[1], "--gtest_filter=QtInternalsTest.*"], capture_output=True, text=True,
                             timeout=120, env={**environment, **program_environment(environment)})
        print(run.stdout[-4000:], run.stderr[-2000:])
        check(run.returncode == 0, f"QtInternalsTest passes on Wayland (exit code {run.returncode})")
        check("[  SKIPPED ]" not in run.stdout and "[  PASSED  ]" in run.stdout, "no test was left out")
    finally:
        stop(weston)
        shutil.rmtree(work, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
