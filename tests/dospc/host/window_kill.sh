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
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
if [ "$manager" = openbox ] && ! command -v openbox >/dev/null; then
    echo "openbox missing: skipped"
    exit 77
fi

. "$(dirname "$(realpath "$0")")/window_run.sh"

cases=("Alt+Enter twice" "resized twice")
for case_name in "${cases[@]}"; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "no X server"
    export DISPLAY=":$(cat "$work/display")"
    if [ "$manager" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
    DOSPC_MUTE=1 "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 300); do
        grep -qx ready "$work/out" && break
        kill -0 "$pid" 2>/dev/null || fail "ended before its window was ready"
        sleep 0.1
    done
    wid=$(xdotool search --name '^hostsmoke$' | head -n 1) || true
    [ -n "$wid" ] || fail "no window titled hostsmoke"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    if [ "$case_name" = "Alt+Enter twice" ]; then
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
    kill -0 "$pid" 2>/dev/null || fail "ended before the X server did"

    start=$(now_ms)
    kill "$server"
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - start)) -lt 30000 ]; do
        sleep 0.02
    done
    elapsed=$(($(now_ms) - start))
    kill -0 "$pid" 2>/dev/null && fail "still running after ${elapsed} ms"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ "$(cat "$work/err")" = "the connection to the display was lost" ] ||
        fail "standard error is not the one line"
    grep -qx "close handler" "$work/out" || fail "the close handler did not run"
    echo "$manager, $case_name, X server killed: status 1 after ${elapsed} ms"
    [ -n "$wm_pid" ] && { wait "$wm_pid" 2>/dev/null || true; }
    wm_pid=
    wait "$server" 2>/dev/null || true
    server=
done
echo "window kill test passed"
