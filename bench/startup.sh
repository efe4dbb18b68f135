#!/usr/bin/env bash
# Times whole start-ups of the program under a private Xvfb with openbox: from exec until its main
# window is mapped, and its peak memory (VmHWM) once it is up. Not a test: it prints figures.
# Usage: bench/startup.sh <path of the built mirufeza> [runs]
set -euo pipefail
program=$(readlink -f "$1")
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)

exec "$here/../tests/e2e/xvfb-session.sh" -- python3 - "$program" "$runs" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

program, runs = sys.argv[1], int(sys.argv[2])
folder = tempfile.mkdtemp(prefix="mirufeza-bench.")
shutil.copy2(program, os.path.join(folder, "mirufeza"))
os.mkdir(os.path.join(folder, "s"))
times, peaks = [], []
try:
    for _ in range(runs):
        start = time.monotonic()
        process = subprocess.Popen([os.path.join(folder, "mirufeza")], stderr=subprocess.DEVNULL)
        # Polled rather than with --sync, which looks only every half second.
        while not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ノルヴァン"],
                                 capture_output=True).stdout.strip():
            time.sleep(0.002)
        times.append((time.monotonic() - start) * 1000)
        with open(f"/proc/{process.pid}/status") as status:
            peaks.append(next(int(l.split()[1]) for l in status if l.startswith("VmHWM")) / 1024)
        process.terminate()
        process.wait()
finally:
    shutil.rmtree(folder, ignore_errors=True)
print(f"start-up to main window mapped, {runs} runs: median {statistics.median(times):.0f} ms, "
      f"min {min(times):.0f} ms, max {max(times):.0f} ms")
print(f"peak resident memory: median {statistics.median(peaks):.1f} MiB")
PY
