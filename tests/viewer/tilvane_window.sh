#!/usr/bin/env bash
# The viewer in a real window under Xvfb, with or without a window manager,
# driven by quick clicks (press and release at once, as a touchpad tap):
# a click on the title opens the file selector, a click on a set's row
# shows its sheet, a click on a tile magnifies it, the next click brings
# the sheet back; each acts once. Then a click beside the tiles goes back to
# the selector, and a click held about 100 ms, as a hand holds one, opens a
# set again. Last, a quick click on the third row followed at once by a
# move onto the second opens the third row's set, whose colours differ from
# the others'. Exit status 77 (skipped) when Xvfb, xdotool or the window
# manager is missing.
# Usage: tilvane_window.sh bare|openbox TILVANE PIXEL-HELPER SET-FILE
set -euo pipefail

manager=$1
tilvane=$(realpath "$2")
pixel=$(realpath "$3")
set_file=$(realpath "$4")

source "$(dirname "$0")/../support/x11.sh"
x11_begin "$manager" xdotool xwininfo
work=$x11_work

x11_case=$manager

for n in 1 2; do cp "$set_file" "$work/v0$n.tis"; done
# The same tiles in other colours: every palette line one magenta.
head -c 63808 "$set_file" >"$work/v03.tis"
for _ in $(seq 16); do echo "63 0 63"; done >>"$work/v03.tis"
cd "$work"
x11_run_window tilvane "$tilvane"
pid=$X11_PID wid=$X11_WID

quick_click() {
    x11_click "$wid" "$1" "$2"
}

# A click held about as long as a hand holds one.
held_click() {
    x11_click "$wid" "$1" "$2" 100
}

colour() {
    x11_colour "$pixel" "$wid" "$1" "$2"
}

# Waits up to 30 s until screen pixel ($1, $2) is (or with '!' is not) $3.
wait_colour() {
    local c
    for _ in $(seq 300); do
        c=$(colour "$1" "$2")
        if [ "${4:-}" = not ]; then [ "$c" != "$3" ] && return 0; else [ "$c" = "$3" ] && return 0; fi
        kill -0 "$pid" 2>/dev/null || x11_fail "ended"
        sleep 0.1
    done
    x11_fail "pixel ($1, $2) is $c: $5"
}

# The title's second line is white at (55, 85), whatever the window showed
# before its first present; the title is black at the right, where the sheet
# shows the set's background.
wait_colour 55 85 FFFFFF "" "no title screen"
[ "$(colour 600 300)" = 000000 ] || x11_fail "the title is not black at the right"
quick_click 320 240
wait_colour 250 200 0000AA "" "no file selector after a click on the title"
quick_click 130 225
wait_colour 600 300 000000 not "no sheet after a click on a row"
sheet_spot=$(colour 450 60)
quick_click 20 20
wait_colour 450 60 "$sheet_spot" not "no magnified tile after a click on a tile"
quick_click 20 20
wait_colour 450 60 "$sheet_spot" "" "the sheet did not come back after a click"
# Acted once: the click did not go on to magnify a tile again.
sleep 1
[ "$(colour 450 60)" = "$sheet_spot" ] || x11_fail "a click acted twice"
quick_click 600 300
wait_colour 250 200 0000AA "" "no file selector after a click beside the tiles"
held_click 130 225
wait_colour 600 300 000000 not "no sheet after a held click on a row"
first_background=$(colour 600 300)
quick_click 600 300
wait_colour 250 200 0000AA "" "no file selector after the second click beside the tiles"
# The press, its release and the move after them reach the program in one
# batch, as a touchpad tap and a flick give them (xdotool's own click
# pauses after its release, longer than the driver holds it, before the next
# command moves the pointer): the driver holds the release, the move waits
# behind it, and the press is read where it happened.
x11_geometry "$wid"
x11_point "$wid" 130 236
xdotool mousedown 1 mouseup 1 mousemove_relative -- 0 $((-11 * SCALE))
wait_colour 600 300 0000AA not "no sheet after a quick click and a move"
wait_colour 600 300 000000 not "no sheet after a quick click and a move"
sleep 0.5
[ "$(colour 600 300)" != "$first_background" ] ||
    x11_fail "a quick click on row 3 followed by a move onto row 2 opened row 2"
kill -0 "$pid" 2>/dev/null || x11_fail "ended"
echo "tilvane window test passed"
