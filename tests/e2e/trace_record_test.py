#!/usr/bin/env python3
"""The Wayland record reader (mirufeza_e2e.trace) on the same session as libwayland 1.21
(Debian 12) and 1.23 (Debian 13) print it: the display window's commits, each with the frame
that showed it, and answers the program had stopped waiting for left out."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mirufeza_e2e import trace  # noqa: E402
from mirufeza_e2e.checks import check, outcome  # noqa: E402

TITLE = "サブリミナル実行中"
# One session: the window made and titled, a commit that asked for a frame, an answer to a
# callback the program gave up on (discarded), a commit without a frame, then the frame's answer.
SESSION = [
    ("{Default Queue} ", " -> ", "wl_compositor{at}4.create_surface(new id wl_surface{at}12)"),
    ("{Default Queue} ", " -> ", "xdg_wm_base{at}7.get_xdg_surface(new id xdg_surface{at}13, wl_surface{at}12)"),
    ("{Default Queue} ", " -> ", "xdg_surface{at}13.get_toplevel(new id xdg_toplevel{at}14)"),
    ("{Default Queue} ", " -> ", 'xdg_toplevel{at}14.set_title("%s")' % TITLE),
    ("{frames} ", " -> ", "wl_surface{at}12.frame(new id wl_callback{at}30)"),
    ("{Default Queue} ", " -> ", "wl_surface{at}12.commit()"),
    ("{frames} ", "discarded ", "wl_callback{at}29.done(1000)"),
    ("{Default Queue} ", " -> ", "wl_surface{at}12.commit()"),
    ("{frames} ", "", "wl_callback{at}30.done(1016)"),
]


def record(queues, at):
    return "\n".join("[%7u.%03u] %s%s%s" % (100 + i, 500, queue if queues else "", how, text.format(at=at))
                     for i, (queue, how, text) in enumerate(SESSION)) + "\n"


for release, queues, at in (("libwayland 1.21", False, "@"), ("libwayland 1.23", True, "#")):
    text = record(queues, at)
    commits = trace.commits(text, TITLE)
    check(trace.surface_of(text.splitlines(), TITLE) == "12", f"{release}: the display window's surface is found")
    check([c.sent for c in commits] == [105.5, 107.5], f"{release}: both commits: {[c.sent for c in commits]}")
    check(commits and commits[0].shown == 1016 and commits[0].shown_received == 108.5,
          f"{release}: the first commit was shown in the frame of 1016, read at 108.5")
    check(len(commits) == 2 and commits[1].shown is None, f"{release}: the discarded answer is no frame")

sys.exit(outcome())
