#!/usr/bin/env bash
# The window's own write to a display that is already gone ends the program
# through the lost-display road (its one line, status 1), never by SIGPIPE
# (status 141), whatever state the window is in. strace holds the window's
# next write to the X server at its start; the server is killed and reaped
# meanwhile, and the write then goes on. Each case has an X server of its own.
# Exit status 77 (skipped) when Xvfb, xdotool or strace is missing, or
# when the program cannot be traced here.
# Usage: write_after_loss.sh SMOKE-PROGRAM
set -euo pipefail

program=$1
source "$(dirname "$0")/../../support/x11.sh"
x11_begin - xdotool strace
work=$x11_work
tracer=
x11_on_exit '[ -n "$tracer" ] && kill "$tracer" 2>/dev/null'

for x11_case in "as opened" "full screen" resized; do
    rm -f "$work/trace"
    x11_start
    x11_run_window hostsmoke "$program"
    pid=$X11_PID wid=$X11_WID
    x11_wait_line ready "$x11_out" "$pid" || x11_fail "ended before its window was ready"
    case $x11_case in
        "full screen")
            xdotool windowfocus --sync "$wid" 2>/dev/null || true
            xdotool key alt+Return
            sleep 0.7
            ;;
        resized) xdotool windowsize --sync "$wid" 1000 700 ;;
    esac

    # The first write after attaching waits at its start for a minute; stopping
    # strace lets it go on at once.
    strace -qq -p "$pid" -o "$work/trace" -e trace=writev,sendmsg \
        -e inject=writev,sendmsg:delay_enter=60000000:when=1 2>"$work/strace-err" &
    tracer=$!
    for _ in $(seq 300); do
        grep -q '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" 2>/dev/null && break
        kill -0 "$tracer" 2>/dev/null || { echo "cannot trace the program here: skipped"; exit 77; }
        sleep 0.1
    done
    grep -q '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" || x11_fail "strace did not attach"

    # The pointer moving over the picture makes the window send a frame.
    for step in 1 2 3 4 5 6 7 8 9 10; do
        grep -qE '^(writev|sendmsg)\(' "$work/trace" 2>/dev/null && break
        xdotool mousemove --window "$wid" $((40 * step)) $((30 * step))
        sleep 0.2
    done
    for _ in $(seq 300); do
        grep -qE '^(writev|sendmsg)\(' "$work/trace" 2>/dev/null && break
        sleep 0.1
    done
    grep -qE '^(writev|sendmsg)\(' "$work/trace" || x11_fail "the window sent nothing"
    kill -0 "$pid" 2>/dev/null || x11_fail "ended before the X server did"

    kill -KILL "$X11_SERVER"
    wait "$X11_SERVER" 2>/dev/null || true
    kill "$tracer"
    wait "$tracer" 2>/dev/null || true
    tracer=

    x11_wait_lost "$pid" "$(x11_now_ms)"
    echo "$x11_case: status 1 after the held write: $(cut -c1-40 "$work/trace" | head -n 1)"
done
echo "write after loss test passed"
