#!/usr/bin/env bash
# The window's own write to a display that is already gone ends the program
# through the lost-display road (its one line, status 1), never by SIGPIPE
# (status 141), whatever state the window is in. strace holds the window's
# next write to the X server at its start; the server is killed and reaped
# meanwhile, and the write then goes on. Each case has an X server of its own. Exit status 77 (skipped) when Xvfb, xdotool or strace is missing, or
# when the program cannot be traced here.
# Usage: write_after_loss.sh SMOKE-PROGRAM
set -euo pipefail

program=$1
for tool in Xvfb xdotool strace; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

. "$(dirname "$(realpath "$0")")/window_run.sh"
tracer=
stop_tracer() {
    [ -n "$tracer" ] && kill "$tracer" 2>/dev/null || true
    cleanup
}
trap stop_tracer EXIT

for case_name in "as opened" "full screen" resized; do
    rm -f "$work/display" "$work/trace"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "no X server"
    export DISPLAY=":$(cat "$work/display")"

    DOSPC_MUTE=1 "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 300); do
        grep -qx ready "$work/out" && break
        kill -0 "$pid" 2>/dev/null || fail "ended before its window was ready"
        sleep 0.1
    done
    wid=$(xdotool search --name '^hostsmoke$' | head -n 1) || true
    [ -n "$wid" ] || fail "no window titled hostsmoke"
    case $case_name in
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
    grep -q '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" || fail "strace did not attach"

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
    grep -qE '^(writev|sendmsg)\(' "$work/trace" || fail "the window sent nothing"
    kill -0 "$pid" 2>/dev/null || fail "ended before the X server did"

    kill -KILL "$server"
    wait "$server" 2>/dev/null || true
    server=
    kill "$tracer"
    wait "$tracer" 2>/dev/null || true
    tracer=

    start=$(now_ms)
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - start)) -lt 30000 ]; do
        sleep 0.02
    done
    kill -0 "$pid" 2>/dev/null && fail "still running 30 s after its write"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ "$(cat "$work/err")" = "the connection to the display was lost" ] ||
        fail "standard error is not the one line"
    grep -qx "close handler" "$work/out" || fail "the close handler did not run"
    echo "$case_name: status 1 after the held write: $(cut -c1-40 "$work/trace" | head -n 1)"
done
echo "write after loss test passed"
