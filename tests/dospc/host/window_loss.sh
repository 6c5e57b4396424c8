#!/usr/bin/env bash
# A window that goes away ends the program with its one line and status,
# whichever way it goes: the X server ends, the program's connection is
# killed (xkill), the window is destroyed from outside, or the user asks to
# close it. Each case prints how long the end took; the goal of 2 seconds is
# measured in docs/PERFORMANCE.md, not bet on here. Each case runs the smoke
# program on an X server of its own. Exit status 77 (skipped) when Xvfb,
# xdotool or xkill is missing.
# Usage: window_loss.sh SMOKE-PROGRAM CLOSE-HELPER
set -euo pipefail

program=$1
closer=$2
source "$(dirname "$0")/../../support/x11.sh"
x11_begin - xdotool xkill

# Each case: name, how the window goes, exit status, the one line on
# standard error (empty: none).
cases=(
    "X server killed|kill-server|1|the connection to the display was lost"
    "connection killed|xkill|1|the connection to the display was lost"
    "window destroyed from outside|windowclose|1|the window was destroyed"
    "close request|close|0|"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r x11_case how expected_status expected_err <<<"$entry"
    x11_start
    x11_run_window hostsmoke "$program"
    pid=$X11_PID wid=$X11_WID
    x11_wait_line ready "$x11_out" "$pid" || x11_fail "ended before its window was ready"

    start=$(x11_now_ms)
    case $how in
        kill-server) kill "$X11_SERVER" ;;
        xkill) xkill -id "$wid" >/dev/null ;;
        windowclose) xdotool windowclose "$wid" ;;
        close) "$closer" "$wid" ;;
    esac
    x11_wait_end "$pid" "$start"
    [ "$STATUS" -eq "$expected_status" ] || x11_fail "exit status $STATUS, expected $expected_status"
    grep -qx "close handler" "$x11_out" || x11_fail "the close handler did not run"
    if [ -z "$expected_err" ]; then
        [ ! -s "$x11_err" ] || x11_fail "unexpected standard error"
    else
        [ "$(cat "$x11_err")" = "$expected_err" ] || x11_fail "standard error is not the one line"
    fi
    echo "$x11_case: status $STATUS after ${ELAPSED} ms"
    kill "$X11_SERVER" 2>/dev/null || true
    wait "$X11_SERVER" 2>/dev/null || true
done
echo "window loss test passed"
