#!/usr/bin/env bash
# Runs the smoke program in a real window under Xvfb: clicks and keys reach
# the program at the right pixels, Alt+Enter does not, and closing the window
# ends it with status 0. Exit status 77 (skipped) when xvfb-run is missing.
# Usage: window_smoke.sh SMOKE-PROGRAM CLOSE-HELPER
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
        echo "xvfb-run or xdotool missing: skipped"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
shift
program=$1
closer=$2

out=$(mktemp)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -f "$out"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program output:"
    cat "$out"
    exit 1
}

# Waits up to 10 s for a line of output.
wait_for() {
    for _ in $(seq 100); do
        grep -qx -- "$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no line '$1'"
}

# Clicks the left button over screen pixel ($2, $3) of window $1.
click_pixel() {
    local wid=$1 px=$2 py=$3 WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    local scale=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    local left=$(((WIDTH - 640 * scale) / 2)) top=$(((HEIGHT - 480 * scale) / 2))
    xdotool mousemove --window "$wid" $((left + px * scale + scale / 2)) \
        $((top + py * scale + scale / 2))
    sleep 0.2
    xdotool click 1
}

DOSPC_MUTE=1 "$program" >"$out" 2>&1 &
pid=$!
wait_for ready

wid=
for _ in $(seq 50); do
    wid=$(xdotool search --name '^hostsmoke$' | head -n 1) || true
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled hostsmoke"

click_pixel "$wid" 123 45
wait_for "click 123 45"

xdotool windowfocus --sync "$wid"
xdotool key a
wait_for "key 97"

# A letterboxed window at scale 1.
xdotool windowsize --sync "$wid" 1000 700
sleep 0.3
click_pixel "$wid" 600 400
wait_for "click 600 400"

# The full-screen shortcut never reaches the program: the next key does.
xdotool key alt+Return
sleep 0.3
xdotool key b
wait_for "key 98"
keys=$(grep '^key' "$out" | tr '\n' ' ')
[ "$keys" = "key 97 key 98 " ] || fail "keys read: $keys"

"$closer" "$wid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "close handler" "$out" || fail "close handler did not run"
echo "window smoke test passed"
