#!/usr/bin/env bash
# Runs the smoke program in a real window under Xvfb, with or without a
# window manager: clicks and keys reach the program at the right pixels,
# Alt+Enter does not and leaves picture and pointer in step, the program's
# arrow is drawn only while the host pointer is over the picture, and closing
# the window ends the program with status 0. A pointer the program moves
# takes the host pointer with it. Every click is a quick one (press and
# release at once): each one is seen once by the driver's count and once in
# the button state. After Alt+Enter the pointer is where it was on the
# picture. Exit status 77 (skipped) when
# xvfb-run, xdotool or the window manager is missing.
# Usage: window_smoke.sh bare|openbox SMOKE-PROGRAM CLOSE-HELPER PIXEL-HELPER
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
        echo "xvfb-run or xdotool missing: skipped"
        exit 77
    fi
    if [ "$1" = openbox ] && ! command -v openbox >/dev/null; then
        echo "openbox missing: skipped"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
shift
manager=$1
program=$2
closer=$3
pixel=$4

out=$(mktemp)
pid=
wm_pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    rm -f "$out"
}
trap cleanup EXIT

if [ "$manager" = openbox ]; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

fail() {
    echo "FAIL: $*"
    echo "--- program output:"
    cat "$out"
    exit 1
}

# Waits up to 30 s for a line of output.
wait_for() {
    for _ in $(seq 300); do
        grep -qx -- "$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no line '$1'"
}

# Waits up to 30 s for the $2-th copy of a line of output.
wait_for_copy() {
    for _ in $(seq 300); do
        [ "$(grep -cx -- "$1" "$out")" -ge "$2" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no line '$1' ($2 times)"
}

# Sets WX, WY (the window's place on the screen), SCALE, LEFT and TOP (the
# picture's place in it) for window $1, as the picture is fitted.
picture_geometry() {
    # xwininfo, not xdotool: under a window manager xdotool counts the
    # frame's offset twice.
    local info WIDTH HEIGHT
    info=$(xwininfo -id "$1")
    WX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    WY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
    SCALE=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    LEFT=$(((WIDTH - 640 * SCALE) / 2)) TOP=$(((HEIGHT - 480 * SCALE) / 2))
}

# Waits up to 30 s for window $1 to be $2 x $3 pixels.
wait_for_size() {
    local info
    for _ in $(seq 300); do
        info=$(xwininfo -id "$1")
        grep -q "Width: $2\$" <<<"$info" && grep -q "Height: $3\$" <<<"$info" && return 0
        sleep 0.1
    done
    fail "window not $2 x $3: $(grep -E 'Width|Height' <<<"$info" | tr -s ' \n' ' ')"
}

# Moves the host pointer over screen pixel ($2, $3) of window $1.
point_at() {
    picture_geometry "$1"
    xdotool mousemove --window "$1" $((LEFT + $2 * SCALE + SCALE / 2)) \
        $((TOP + $3 * SCALE + SCALE / 2))
    sleep 0.3
}

# Clicks the left button over screen pixel ($2, $3) of window $1.
click_pixel() {
    point_at "$@"
    xdotool click 1
}

# The colour the display shows at screen pixel ($2, $3) of window $1.
shown_colour() {
    picture_geometry "$1"
    "$pixel" $((WX + LEFT + $2 * SCALE)) $((WY + TOP + $3 * SCALE))
}

DOSPC_MUTE=1 "$program" >"$out" 2>&1 &
pid=$!
wait_for ready

wid=
for _ in $(seq 300); do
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

# The program puts the pointer at (400, 250); the hand goes on from there.
point_at "$wid" 100 100
xdotool key m
wait_for moved
sleep 0.3
xdotool mousemove_relative -- 5 5
sleep 0.3
xdotool click 1
wait_for "click 405 255"

# The arrow is the host pointer's stand-in over the picture only. Its tip is
# at the pointer; the pixel below-right of the tip is white in the arrow and
# black (the picture's background) without it.
point_at "$wid" 300 300
c=$(shown_colour "$wid" 301 302); [ "$c" = FFFFFF ] || fail "no arrow over the picture ($c)"
picture_geometry "$wid"
xdotool mousemove --window "$wid" $((LEFT / 2)) $((TOP + 300 * SCALE))
sleep 0.3
[ "$(shown_colour "$wid" 1 302)" = 000000 ] || fail "arrow drawn with the pointer beside the picture"
click_pixel "$wid" 300 300
wait_for "click 300 300"

# The full-screen shortcut never reaches the program: the next key does. Two
# presses go there and back; the picture is fitted and the pointer mapped
# anew each time.
point_at "$wid" 330 225
xdotool key alt+Return
wait_for_size "$wid" 1280 1024
sleep 0.5
xdotool click 1
wait_for "click 330 225"
click_pixel "$wid" 20 470
wait_for "click 20 470"
xdotool key alt+Return
wait_for_size "$wid" 1000 700
sleep 0.5
xdotool click 1
wait_for_copy "click 20 470" 2
click_pixel "$wid" 123 45
wait_for_copy "click 123 45" 2
[ "$(shown_colour "$wid" 100 30)" = 0000AA ] || fail "picture not in place after two Alt+Enter"
[ "$(shown_colour "$wid" 100 29)" = 000000 ] || fail "picture not in place after two Alt+Enter"
xdotool key b
wait_for "key 98"
# F11 and F12 have extended codes of their own, not those of Shift+F4 and F5.
xdotool key F11 F12
wait_for "key 0 134"
keys=$(grep '^key' "$out" | tr '\n' ' ')
[ "$keys" = "key 97 key 98 key 0 133 key 0 134 " ] || fail "keys read: $keys"

# A program that reads the button state sees each quick click once.
xdotool key s
wait_for "by state"
click_pixel "$wid" 200 100
wait_for "down 200 100"
click_pixel "$wid" 210 110
wait_for "down 210 110"
xdotool key c
wait_for "by count"
downs=$(grep '^down' "$out" | tr '\n' ' ')
[ "$downs" = "down 200 100 down 210 110 " ] || fail "presses seen held: $downs"
clicks=$(grep -c '^click' "$out")
[ "$clicks" -eq 8 ] || fail "$clicks presses counted, not 8"

"$closer" "$wid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "close handler" "$out" || fail "close handler did not run"
echo "window smoke test passed"
