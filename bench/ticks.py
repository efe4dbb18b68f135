"""CPU and system calls per tick of the program, in slow ticks and in clock mode, beside floor C.

Run by bench/ticks inside a private X session: ticks.py BUILD ROUNDS SECONDS [OTHER_MIRUFEZA...].
CPU is the time on a processor of all the process's threads over a measured span, per tick, in
interleaved rounds; system calls come from `strace -f -c` attached over a span, divided by the
ticks in it (one rename each).
"""
import glob
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

WORDS = ["集中", "継続", "成功"]
SETTINGS = ("[moji]\r\n1=%s\r\n2=%s\r\n3=%s\r\n4=%s\r\n[jun]\r\n1=3\r\n"
            "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=0\r\n[iroJ]\r\n1=255\r\n" % (*WORDS, "\u3000" * 18))


def cpu_ns(pid):
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError):
            pass
    return total


def window_of(title):
    return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                          capture_output=True, text=True, check=True).stdout.split()[0]


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"],
                   check=True)


def start(subject, build, root, executables):
    """Starts one subject ticking; returns its process."""
    mode, _, which = subject.partition(" ")
    which = (" " + which) if which else ""
    folder = tempfile.mkdtemp(dir=root)
    os.mkdir(os.path.join(folder, "s"))
    if subject == "floor C":
        path = os.path.join(folder, "s", "ss.dat")
        with open(path, "wb") as f:
            f.write(SETTINGS.encode("utf-8"))
        process = subprocess.Popen([os.path.join(build, "bench", "floor_c"), path])
        window_of("^サブリミナル")
        return process
    with open(os.path.join(folder, "s", "ss.dat"), "wb") as f:
        f.write(SETTINGS.encode("cp932"))
    program = os.path.join(folder, "mirufeza")
    shutil.copy2(executables[which], program)
    process = subprocess.Popen([program])
    main_window = window_of("^ノルヴァン")
    if mode == "clock":
        click(main_window, 24, 48)  # 時計表示
    click(main_window, 261, 20)  # スロー
    window_of("^サブリミナル")
    return process


def stop(process):
    process.terminate()
    process.wait()


def system_calls(process, root, seconds):
    """(calls per tick, ticks, calls by name) over a span of the running process."""
    out = os.path.join(root, "strace.txt")
    tracer = subprocess.Popen(["strace", "-f", "-c", "-q", "-o", out, "-p", str(process.pid)])
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    per_call = {}
    total = 0
    with open(out) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
                count = int(fields[3])
                per_call[fields[-1]] = count
                total += count
    ticks = per_call.get("rename", 0) + per_call.get("renameat", 0) + per_call.get("renameat2", 0)
    return total / max(ticks, 1), ticks, per_call


def main():
    build, rounds, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    executables = {"": os.path.join(build, "bin", "mirufeza")}
    for i, other in enumerate(sys.argv[4:]):
        executables[f" (other {i + 1})"] = other
    root = tempfile.mkdtemp(prefix="mirufeza-ticks.")
    modes = [mode + which for which in executables for mode in ("slow", "clock")] + ["floor C"]
    cpu = {mode: [] for mode in modes}
    calls = {}
    try:
        for _ in range(rounds):
            order = modes[:]
            random.shuffle(order)
            for mode in order:
                process = start(mode, build, root, executables)
                time.sleep(3)  # past the first ticks
                before, t0 = cpu_ns(process.pid), time.monotonic()
                time.sleep(seconds)
                after, t1 = cpu_ns(process.pid), time.monotonic()
                stop(process)
                cpu[mode].append((after - before) / 1e6 / ((t1 - t0) / 1.0))
        for mode in modes:
            process = start(mode, build, root, executables)
            time.sleep(3)
            calls[mode] = system_calls(process, root, seconds)
            stop(process)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print(f"{rounds} interleaved rounds of {seconds:.0f} s per subject; CPU ms per tick, median (min-max)")
    print("| subject | CPU ms per tick | ratio to floor C | system calls per tick |")
    print("|---|---|---|---|")
    floor = statistics.median(cpu["floor C"])
    for mode in modes:
        median = statistics.median(cpu[mode])
        print(f"| {mode} | {median:.3f} ({min(cpu[mode]):.3f}-{max(cpu[mode]):.3f}) | "
              f"{median / floor:.2f} | {calls[mode][0]:.1f} |")
    for which in executables:
        print(f"clock mode / slow tick{which}: "
              f"{statistics.median(cpu['clock' + which]) / statistics.median(cpu['slow' + which]):.2f}")
    for mode in modes:
        per_tick, ticks, per_call = calls[mode]
        top = sorted(per_call.items(), key=lambda item: -item[1])
        print(f"{mode}: {ticks} ticks traced; per tick: "
              + ", ".join(f"{name} {count / max(ticks, 1):.1f}" for name, count in top))


if __name__ == "__main__":
    main()
