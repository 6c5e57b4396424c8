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
for tool in Xvfb xdotool xkill; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool missing: skipped"
        exit 77
    fi
done

. "$(dirname "$(realpath "$0")")/window_run.sh"

# Starts an X server on a free display and sets DISPLAY.
start_server() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "no X server"
    export DISPLAY=":$(cat "$work/display")"
}

# Each case: name, how the window goes, exit status, the one line on
# standard error (empty: none).
cases=(
    "X server killed|kill-server|1|the connection to the display was lost"
    "connection killed|xkill|1|the connection to the display was lost"
    "window destroyed from outside|windowclose|1|the window was destroyed"
    "close request|close|0|"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r case_name how expected_status expected_err <<<"$entry"
    start_server
    DOSPC_MUTE=1 "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 300); do
        grep -qx ready "$work/out" && break
        kill -0 "$pid" 2>/dev/null || fail "ended before its window was ready"
        sleep 0.1
    done
    wid=$(xdotool search --name '^hostsmoke$' | head -n 1) || true
    [ -n "$wid" ] || fail "no window titled hostsmoke"

    start=$(now_ms)
    case $how in
        kill-server) kill "$server" ;;
        xkill) xkill -id "$wid" >/dev/null ;;
        windowclose) xdotool windowclose "$wid" ;;
        close) "$closer" "$wid" ;;
    esac
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - start)) -lt 30000 ]; do
        sleep 0.02
    done
    elapsed=$(($(now_ms) - start))
    kill -0 "$pid" 2>/dev/null && fail "still running after ${elapsed} ms"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq "$expected_status" ] || fail "exit status $status, expected $expected_status"
    grep -qx "close handler" "$work/out" || fail "the close handler did not run"
    if [ -z "$expected_err" ]; then
        [ ! -s "$work/err" ] || fail "unexpected standard error"
    else
        [ "$(cat "$work/err")" = "$expected_err" ] || fail "standard error is not the one line"
    fi
    echo "$case_name: status $status after ${elapsed} ms"
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
done
echo "window loss test passed"
