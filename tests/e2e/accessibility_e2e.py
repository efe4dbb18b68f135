#!/usr/bin/env python3
"""The program as a screen reader user meets it, under xvfb-session.sh inside dbus-run-session:
every window a frame named by its caption, every control with its role and a name (a control
without one fails), the hidden blank field out of reach, the Tab key going round the controls in
their order, and the display window's status line read as the clock text in clock mode, followed
as it changes. Usage: accessibility_e2e.py <path of the built mirufeza>"""
import os
import re
import shutil
import sys
import tempfile
import time

import pyatspi

from mirufeza_e2e import atspi as at, x11
from mirufeza_e2e.checks import check, outcome
MAIN, SETTINGS, DISPLAY = "ノルヴァン+α", "設定・・・ノルヴァン＋α0.8", "サブリミナル実行中"
MAIN_CONTROLS = [("label", "ヒント"), ("radio button", "時計表示"), ("radio button", "PC起動時間"),
                 ("push button", "スロー"), ("push button", "ファスト"), ("push button", "終了"),
                 ("push button", "設定"), ("radio button", "サブリミナル集中")]
MAIN_DESCRIPTIONS = {"ヒント": "設定→表示文字設定を空にすれば単純な時間表示ソフトとして使えます。",
                     "ファスト": "PCの性能に依存します", "サブリミナル集中": "サイズを調整して、ご使用ください"}
SETTINGS_CONTROLS = [("label", "★表示文字設定（文字を指定してください）"), ("label", "★カラー設定（色を指定してください）"),
                     ("text", "表示文字 1"), ("text", "表示文字 2"), ("text", "表示文字 3"),
                     ("push button", "設定完了"), ("push button", "背景色選択"), ("push button", "文字色（上）"),
                     ("push button", "文字色（下）")]
# Where Tab goes: of the radio buttons only the checked one is a stop.
MAIN_TABS = ["スロー", "ファスト", "終了", "設定", "サブリミナル集中"]
SETTINGS_TABS = ["表示文字 1", "表示文字 2", "表示文字 3", "設定完了", "背景色選択", "文字色（上）", "文字色（下）"]


def check_window(window, name, expected):
    check(window is not None, f"{name} is exposed as a shown frame")
    if window is None:
        return
    check(window.getRoleName() == "frame", f"{name} has the role frame: {window.getRoleName()!r}")
    found = [(role, control_name) for role, control_name, _, _ in at.controls(window)]
    check(found == expected, f"{name}: controls with roles and names {found}")
    unnamed = [role for role, control_name in found if not control_name.strip()]
    check(not unnamed, f"{name}: every control has a name (unnamed: {unnamed})")


def tab_round(window, xwindow, stops):
    """Presses Tab a round and a half; each press must move to the next stop in order."""
    x11.restore(xwindow)
    seen = []
    for _ in range(len(stops) + len(stops) // 2 + 1):
        x11.run("xdotool", "key", "Tab")
        previous = seen[-1] if seen else None
        seen.append(at.wait_for(lambda: at.focused(window) != previous and at.focused(window), 2))
    in_order = all(a in stops and b == stops[(stops.index(a) + 1) % len(stops)] for a, b in zip(seen, seen[1:]))
    check(in_order and set(seen) == set(stops), f"Tab goes round {stops}: {seen}")


def clock_text(now):
    t = time.localtime(now)
    return f"{t.tm_year}年{t.tm_mon}月{t.tm_mday}日 {t.tm_hour}時{t.tm_min}分{t.tm_sec}秒"


def main():
    folder = tempfile.mkdtemp(prefix="mirufeza-a11y.")
    process = None
    try:
        shutil.copy2(sys.argv[1], os.path.join(folder, "mirufeza"))
        os.mkdir(os.path.join(folder, "s"))
        with at.AccessibilityBus():
            process = at.start(folder)
            main_window = at.frame(process.pid, MAIN)
            check_window(main_window, "the main window", MAIN_CONTROLS)
            if main_window is None:
                process.kill()
                return 1
            described = {n: d for _, n, d, _ in at.controls(main_window) if d}
            check(described == MAIN_DESCRIPTIONS, f"the hints are the descriptions: {described}")
            xmain = x11.window("^" + re.escape(MAIN) + "$", process.pid)

            # The keyboard alone: round the main window, then 設定 with the space bar.
            tab_round(main_window, xmain, MAIN_TABS)
            for _ in MAIN_TABS:
                if at.focused(main_window) == "設定":
                    break
                x11.run("xdotool", "key", "Tab")
                at.spin(0.1)
            x11.run("xdotool", "key", "space")
            settings_window = at.frame(process.pid, SETTINGS)
            check_window(settings_window, "the settings window", SETTINGS_CONTROLS)
            if settings_window:
                field = at.control(settings_window, "表示文字 1")
                check(field is not None and pyatspi.STATE_EDITABLE in field.getState().getStates(),
                      "the word fields are editable text")
                tab_round(settings_window, x11.window("^" + re.escape(SETTINGS) + "$", process.pid), SETTINGS_TABS)

            # Clock mode and Slow, pressed as a screen reader presses them.
            at.press(at.control(main_window, "時計表示"))
            at.press(at.control(main_window, "スロー"))
            display = at.frame(process.pid, DISPLAY)
            check(display is not None, "Slow shows the display window as a frame")
            if display:
                names = []
                pyatspi.Registry.registerEventListener(
                    lambda event: names.append(event.source.name), "object:property-change:accessible-name")
                # The status line is blank until the first tick, a second after Slow.
                status = at.wait_for(lambda: "年" in at.controls(display)[0][1] and at.controls(display)[0][1], 3)
                check_window(display, "the display window", [("label", status)])
                check(status in (clock_text(time.time()), clock_text(time.time() - 1), clock_text(time.time() - 2)),
                      f"the status line reads the clock text: {status!r} (now {clock_text(time.time())!r})")
                shown = status
                at.spin(2.5)
                later = at.controls(display)[0][1]
                check(later != shown and re.fullmatch(r"\d{4}年\d+月\d+日 \d+時\d+分\d+秒", later or ""),
                      f"the status line follows the clock: {later!r}")
                check(len(set(names)) >= 2 and all("年" in n for n in names),
                      f"screen readers are told of each new text: {names}")
            at.press(at.control(main_window, "終了"))
            try:
                code = process.wait(timeout=5)
            except Exception:
                process.kill()
                code = None
            check(code == 0, f"終了 pressed over AT-SPI ends the program with 0 ({code})")
    finally:
        if process and process.poll() is None:
            process.kill()
        shutil.rmtree(folder, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
