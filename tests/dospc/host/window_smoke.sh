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
# Xvfb, xdotool or the window manager is missing.
# Usage: window_smoke.sh bare|openbox SMOKE-PROGRAM CLOSE-HELPER PIXEL-HELPER
set -euo pipefail

manager=$1
program=$2
closer=$3
pixel=$4

source "$(dirname "$0")/../../support/x11.sh"
x11_begin "$manager" xdotool xwininfo

# Waits up to 30 s for a line of output ($2 copies of it).
wait_for() {
    x11_wait_line "$1" "$x11_out" "$pid" "${2:-1}" || x11_fail "no line '$1' (${2:-1} times)"
}

# Waits up to 30 s for window $1 to be $2 x $3 pixels.
wait_for_size() {
    local info
    for _ in $(seq 300); do
        info=$(xwininfo -id "$1")
        grep -q "Width: $2\$" <<<"$info" && grep -q "Height: $3\$" <<<"$info" && return 0
        sleep 0.1
    done
    x11_fail "window not $2 x $3: $(grep -E 'Width|Height' <<<"$info" | tr -s ' \n' ' ')"
}

x11_run_window hostsmoke "$program"
pid=$X11_PID wid=$X11_WID
wait_for ready

x11_click "$wid" 123 45
wait_for "click 123 45"

xdotool windowfocus --sync "$wid"
xdotool key a
wait_for "key 97"

# A letterboxed window at scale 1.
xdotool windowsize --sync "$wid" 1000 700
sleep 0.3
x11_click "$wid" 600 400
wait_for "click 600 400"

# The program puts the pointer at (400, 250); the hand goes on from there.
x11_point "$wid" 100 100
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
x11_point "$wid" 300 300
c=$(x11_colour "$pixel" "$wid" 301 302); [ "$c" = FFFFFF ] || x11_fail "no arrow over the picture ($c)"
x11_geometry "$wid"
xdotool mousemove --window "$wid" $((LEFT / 2)) $((TOP + 300 * SCALE))
sleep 0.3
[ "$(x11_colour "$pixel" "$wid" 1 302)" = 000000 ] || x11_fail "arrow drawn with the pointer beside the picture"
x11_click "$wid" 300 300
wait_for "click 300 300"

# The full-screen shortcut never reaches the program: the next key does. Two
# presses go there and back; the picture is fitted and the pointer mapped
# anew each time.
x11_point "$wid" 330 225
xdotool key alt+Return
wait_for_size "$wid" 1280 1024
sleep 0.5
xdotool click 1
wait_for "click 330 225"
x11_click "$wid" 20 470
wait_for "click 20 470"
xdotool key alt+Return
wait_for_size "$wid" 1000 700
sleep 0.5
xdotool click 1
wait_for "click 20 470" 2
x11_click "$wid" 123 45
wait_for "click 123 45" 2
[ "$(x11_colour "$pixel" "$wid" 100 30)" = 0000AA ] || x11_fail "picture not in place after two Alt+Enter"
[ "$(x11_colour "$pixel" "$wid" 100 29)" = 000000 ] || x11_fail "picture not in place after two Alt+Enter"
xdotool key b
wait_for "key 98"
# F11 and F12 have extended codes of their own, not those of Shift+F4 and F5.
xdotool key F11 F12
wait_for "key 0 134"
keys=$(grep '^key' "$x11_out" | tr '\n' ' ')
[ "$keys" = "key 97 key 98 key 0 133 key 0 134 " ] || x11_fail "keys read: $keys"

# A program that reads the button state sees each quick click once.
xdotool key s
wait_for "by state"
x11_click "$wid" 200 100
wait_for "down 200 100"
x11_click "$wid" 210 110
wait_for "down 210 110"
xdotool key c
wait_for "by count"
downs=$(grep '^down' "$x11_out" | tr '\n' ' ')
[ "$downs" = "down 200 100 down 210 110 " ] || x11_fail "presses seen held: $downs"
clicks=$(grep -c '^click' "$x11_out")
[ "$clicks" -eq 8 ] || x11_fail "$clicks presses counted, not 8"

"$closer" "$wid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || x11_fail "exit status $status"
grep -qx "close handler" "$x11_out" || x11_fail "close handler did not run"
echo "window smoke test passed"
