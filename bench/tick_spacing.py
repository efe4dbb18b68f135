"""Run by bench/tick-spacing: the tick spacing of each build under pointer motion and typing, with
ibus and with no input method, from tests/e2e/tick_rhythm_e2e.py --report, rounds interleaved."""
import argparse
import collections
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "tests", "e2e", "tick_rhythm_e2e.py")


def one_run(program, im, seconds):
    """{cell: (median ms, longest ms)} of one run."""
    out = subprocess.run([sys.executable, SCRIPT, "--parts", "pointer,keys", "--im", im, "--seconds", str(seconds),
                          "--report", program], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        if line.startswith("RESULT "):
            _, cell, median, longest, _ = line.split()
            found[cell] = (int(median), int(longest))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=6)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    figures = collections.defaultdict(list)  # (im, cell, build) -> [(median, longest)]
    for number in range(args.rounds):
        for im in ("none", "ibus"):
            for build, program in enumerate(programs):
                for cell, values in one_run(program, im, args.seconds).items():
                    figures[(im, cell, build)].append(values)
                print(f"round {number + 1}, {im}, build {build + 1} done", file=sys.stderr, flush=True)
    load = open("/proc/loadavg").read().split()[:3]
    print(f"load average {' '.join(load)}; {args.rounds} rounds of {args.seconds:g} s cells; builds:")
    for build, program in enumerate(programs):
        print(f"  {build + 1}: {program}")
    print(f"{'input method':12} {'cell':45} " + " ".join(f"{'build ' + str(b + 1):>17}" for b in range(len(programs))))
    print(f"{'':12} {'':45} " + " ".join(f"{'median / longest':>17}" for _ in programs))
    cells = sorted({(im, cell) for im, cell, _ in figures}, key=lambda k: (k[0] != "none", k[1]))
    for im, cell in cells:
        row = []
        for build in range(len(programs)):
            runs = figures.get((im, cell, build), [])
            medians = [m for m, _ in runs if m >= 0]
            median = f"{statistics.median(medians):.0f}" if medians else "-"
            longest = f"{max(g for _, g in runs)}" if runs else "-"
            row.append(f"{median + ' / ' + longest + ' ms':>17}")
        print(f"{im:12} {cell.replace('_', ' '):45} " + " ".join(row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
