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
work=$x11_work

x11_logs=("$work/out" "$work/err")
x11_need Xvfb xdotool xkill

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
    DOSPC_MUTE=1 "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    x11_track "$pid"
    x11_wait_line ready "$work/out" "$pid" || x11_fail "ended before its window was ready"
    wid=$(x11_window hostsmoke)
    [ -n "$wid" ] || x11_fail "no window titled hostsmoke"

    start=$(x11_now_ms)
    case $how in
        kill-server) kill "$X11_SERVER" ;;
        xkill) xkill -id "$wid" >/dev/null ;;
        windowclose) xdotool windowclose "$wid" ;;
        close) "$closer" "$wid" ;;
    esac
    while kill -0 "$pid" 2>/dev/null && [ $(($(x11_now_ms) - start)) -lt 30000 ]; do
        sleep 0.02
    done
    elapsed=$(($(x11_now_ms) - start))
    kill -0 "$pid" 2>/dev/null && x11_fail "still running after ${elapsed} ms"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq "$expected_status" ] || x11_fail "exit status $status, expected $expected_status"
    grep -qx "close handler" "$work/out" || x11_fail "the close handler did not run"
    if [ -z "$expected_err" ]; then
        [ ! -s "$work/err" ] || x11_fail "unexpected standard error"
    else
        [ "$(cat "$work/err")" = "$expected_err" ] || x11_fail "standard error is not the one line"
    fi
    echo "$x11_case: status $status after ${elapsed} ms"
    kill "$X11_SERVER" 2>/dev/null || true
    wait "$X11_SERVER" 2>/dev/null || true
done
echo "window loss test passed"
