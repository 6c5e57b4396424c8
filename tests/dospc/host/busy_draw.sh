#!/usr/bin/env bash
# A program that draws and then computes without polling for input shows the
# drawing while it computes: a screenshot taken during the computation has
# it. Exit status 77 (skipped) when xvfb-run or xdotool is missing.
# Usage: busy_draw.sh BUSY-PROGRAM PIXEL-HELPER
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
        echo "xvfb-run or xdotool missing: skipped"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
program=$2
pixel=$3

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

DOSPC_MUTE=1 "$program" >"$out" 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -qx drawn "$out" && break
    kill -0 "$pid" 2>/dev/null || fail "ended early"
    sleep 0.05
done
grep -qx drawn "$out" || fail "never drew"

wid=$(xdotool search --name '^busydraw$' | head -n 1) || true
[ -n "$wid" ] || fail "no window titled busydraw"
info=$(xwininfo -id "$wid")
wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
width=$(sed -n 's/.*Width: *//p' <<<"$info")
height=$(sed -n 's/.*Height: *//p' <<<"$info")
scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
left=$((wx + (width - 640 * scale) / 2))
top=$((wy + (height - 480 * scale) / 2))

# The program computes until told, so the bar has all the time a busy X
# server needs to show; the deadline is only for a bar that never comes.
inside=
for _ in $(seq 300); do
    inside=$("$pixel" $((left + 320 * scale)) $((top + 240 * scale)))
    [ "$inside" = 00AA00 ] && break
    sleep 0.1
done
# Inside the bar, and just outside it.
outside=$("$pixel" $((left + 320 * scale)) $((top + 199 * scale)))
[ "$inside" = 00AA00 ] || fail "the bar does not show during the computation ($inside)"
[ "$outside" = 000000 ] || fail "the screen around the bar is $outside"
kill -USR1 "$pid"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx computed "$out" || fail "the computation was not ended by the test"
echo "busy drawing test passed"
