"""Whole start-ups of the program beside floor A and floor B, in interleaved rounds.

Run by bench/startup inside a private X session: startup.py BUILD ROUNDS [OTHER_MIRUFEZA...].
Prints medians and the ratios to floor B, both of the medians and the median of the ratios
within a round.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

# A settings file as a user has it: three words, the blank slot, a position and three colours.
WORDS = ["集中", "継続", "成功"]
SETTINGS = ("[moji]\r\n1=%s\r\n2=%s\r\n3=%s\r\n4=%s\r\n[jun]\r\n1=3\r\n"
            "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=0\r\n[iroJ]\r\n1=255\r\n"
            % (*WORDS, "\u3000" * 18)).encode("cp932")
COLUMNS = ["map ms", "text on screen ms", "peak RSS MiB"]


def installed(root, executable):
    """A copy of the program in a folder of its own, with the settings file beside it."""
    folder = tempfile.mkdtemp(dir=root)
    os.mkdir(os.path.join(folder, "s"))
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(SETTINGS)
    shutil.copy2(executable, os.path.join(folder, "mirufeza"))
    return [os.path.join(folder, "mirufeza")]


def measure(probe, programs, rounds):
    """Per program, per complete round: (map ms, painted ms, peak MiB)."""
    figures = {name: [] for name in programs}
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    for _ in range(3):  # warm the caches; not counted
        for command in programs.values():
            subprocess.run([probe, *command], capture_output=True, env=env)
    for _ in range(rounds):
        order = list(programs)
        random.shuffle(order)
        row = {}
        for name in order:
            run = subprocess.run([probe, *programs[name]], capture_output=True, text=True, env=env)
            out = run.stdout.split()
            if len(out) != 3 or float(out[0]) < 0 or float(out[1]) < 0:
                print(f"{name}: no figures this round: {run.stdout.strip()} {run.stderr.strip()[-300:]}",
                      file=sys.stderr)
                break
            row[name] = (float(out[0]), float(out[1]), int(out[2]) / 1024)
        else:  # a round with a failed run is left out whole
            for name, figure in row.items():
                figures[name].append(figure)
    return figures


def report(figures, rounds, others):
    print(f"{len(figures['floor B'])} of {rounds} interleaved rounds complete; medians (min-max)")
    for i, other in enumerate(others):
        print(f"other {i + 1}: {other}")
    print(f"| program | {' | '.join(COLUMNS)} |")
    print("|---|---|---|---|")
    for name, rows in figures.items():
        cells = []
        for i in range(3):
            values = [row[i] for row in rows]
            cells.append(f"{statistics.median(values):.1f} ({min(values):.1f}-{max(values):.1f})")
        print(f"| {name} | {' | '.join(cells)} |")
    floor = figures["floor B"]
    print()
    print("| ratio to floor B | " + " | ".join(COLUMNS) + " |")
    print("|---|---|---|---|")
    for name in [name for name in figures if name != "floor B"]:
        rows = figures[name]
        of_medians = [statistics.median(r[i] for r in rows) / statistics.median(r[i] for r in floor)
                      for i in range(3)]
        paired = [statistics.median(a[i] / b[i] for a, b in zip(rows, floor)) for i in range(3)]
        print(f"| {name} | " + " | ".join(f"{m:.3f} (paired {p:.3f})" for m, p in zip(of_medians, paired))
              + " |")


def main():
    build, rounds, others = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    root = tempfile.mkdtemp(prefix="mirufeza-bench.")
    try:
        programs = {"mirufeza": installed(root, os.path.join(build, "bin", "mirufeza"))}
        for i, other in enumerate(others):
            programs[f"other {i + 1}"] = installed(root, other)
        programs["floor A"] = [os.path.join(build, "bench", "floor_a")]
        programs["floor B"] = [os.path.join(build, "bench", "floor_b")]
        figures = measure(os.path.join(build, "bench", "startup_probe"), programs, rounds)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    report(figures, rounds, others)


if __name__ == "__main__":
    main()
