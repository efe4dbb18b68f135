#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb on a free display number, openbox as the window
# manager, and a fresh XAUTHORITY-less environment. Everything started here is stopped on exit.
# With --framebuffer the screen's pixels are also a file, XVFB_FRAMEBUFFER (an XWD image that Xvfb
# keeps up to date), for tests that must see what was on the screen at every moment.
# Usage: xvfb-session.sh [--no-wm] [--framebuffer] [--screen WxHxD] -- command args...
set -euo pipefail

wm=openbox
screen=1280x800x24
framebuffer=
while [ $# -gt 0 ]; do
    case "$1" in
    --no-wm) wm=; shift ;;
    --screen) screen=$2; shift 2 ;;
    --framebuffer) framebuffer=1; shift ;;
    --) shift; break ;;
    *) break ;;
    esac
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session.XXXXXX")
pids=()
# shellcheck disable=SC2317 # called by the EXIT trap
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the file descriptor we give it.
exec 3>"$tmp/display"
fbdir=()
if [ -n "$framebuffer" ]; then
    mkdir "$tmp/fb"
    fbdir=(-fbdir "$tmp/fb")
    export XVFB_FRAMEBUFFER="$tmp/fb/Xvfb_screen0"
fi
Xvfb -displayfd 3 -screen 0 "$screen" "${fbdir[@]}" -nolisten tcp -dpi 96 >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.05
done
exec 3>&-
[ -s "$tmp/display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

if [ -n "$wm" ]; then
    openbox --sm-disable >"$tmp/wm.log" 2>&1 &
    pids+=($!)
    # Wait until the window manager owns the screen.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi

set +e
"$@"
status=$?
set -e
exit $status
