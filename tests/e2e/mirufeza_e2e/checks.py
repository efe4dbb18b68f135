"""What a test script reports: each check as an ok/FAIL line, the exit code from them, and the
one waiting loop every script polls with."""
import sys
import time

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def outcome():
    """A test script's exit code: 1 when any check failed."""
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


def wait_for(predicate, seconds=10.0, pause=lambda: time.sleep(0.05), passing=()):
    """The first true value of predicate() within that many seconds, or None. `pause` runs between
    two tries; exceptions of the `passing` types count as a false value."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = predicate()
        except passing:
            value = None
        if value:
            return value
        pause()
    return None
