#!/usr/bin/env bash
# The X server ends after the window went through full-screen switches or
# resizes: the program still ends with the one line and status 1, with or
# without a window manager. Each case runs on an X server of its own; the
# time to the end is printed (a deadline of 30 s only catches a hang).
# Exit status 77 (skipped) when Xvfb, xdotool or the window manager is
# missing.
# Usage: window_kill.sh bare|openbox SMOKE-PROGRAM
set -euo pipefail

manager=$1
program=$2
source "$(dirname "$0")/../../support/x11.sh"
x11_begin - xdotool
[ "$manager" = bare ] || x11_need "$manager"

cases=("Alt+Enter twice" "resized twice")
for x11_case in "${cases[@]}"; do
    x11_start
    x11_manager "$manager"
    x11_run_window hostsmoke "$program"
    pid=$X11_PID wid=$X11_WID
    x11_wait_line ready "$x11_out" "$pid" || x11_fail "ended before its window was ready"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    if [ "$x11_case" = "Alt+Enter twice" ]; then
        for _ in 1 2; do
            xdotool key alt+Return
            sleep 0.7
        done
    else
        xdotool windowsize --sync "$wid" 1000 700
        sleep 0.5
        xdotool windowsize --sync "$wid" 900 600
        sleep 0.5
    fi
    kill -0 "$pid" 2>/dev/null || x11_fail "ended before the X server did"

    start=$(x11_now_ms)
    kill "$X11_SERVER"
    x11_wait_lost "$pid" "$start"
    echo "$manager, $x11_case, X server killed: status 1 after ${ELAPSED} ms"
    wait "$X11_SERVER" 2>/dev/null || true
done
echo "window kill test passed"
