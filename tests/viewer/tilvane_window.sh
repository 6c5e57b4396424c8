#!/usr/bin/env bash
# The viewer in a real window under Xvfb, with or without a window manager,
# driven by quick clicks (press and release at once, as a touchpad tap):
# a click on the title opens the file selector, a click on a set's row
# shows its sheet, a click on a tile magnifies it, the next click brings
# the sheet back; each acts once. Then a click beside the tiles goes back to
# the selector, and a click held about 100 ms, as a hand holds one, opens a
# set again. Last, a quick click on the third row followed at once by a
# move onto the second opens the third row's set, whose colours differ from
# the others'. Exit status 77 (skipped) when xvfb-run,
# xdotool or the window manager is missing.
# Usage: tilvane_window.sh bare|openbox TILVANE PIXEL-HELPER SET-FILE
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    for tool in xvfb-run xdotool xwininfo; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    if [ "$1" = openbox ] && ! command -v openbox >/dev/null; then
        echo "openbox missing: skipped"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
shift
manager=$1
tilvane=$(realpath "$2")
pixel=$(realpath "$3")
set_file=$(realpath "$4")

work=$(mktemp -d)
pid=
wm_pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($manager): $*"
    exit 1
}

if [ "$manager" = openbox ]; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

for n in 1 2; do cp "$set_file" "$work/v0$n.tis"; done
# The same tiles in other colours: every palette line one magenta.
head -c 63808 "$set_file" >"$work/v03.tis"
for _ in $(seq 16); do echo "63 0 63"; done >>"$work/v03.tis"
cd "$work"
DOSPC_MUTE=1 "$tilvane" >"$work/out" 2>&1 &
pid=$!

wid=
for _ in $(seq 300); do
    wid=$(xdotool search --name '^tilvane$' | head -n 1) || true
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled tilvane"

# Sets WX, WY, SCALE, LEFT, TOP for the window, as the picture is fitted.
picture_geometry() {
    local info WIDTH HEIGHT
    info=$(xwininfo -id "$wid")
    WX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    WY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
    SCALE=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
    LEFT=$(((WIDTH - 640 * SCALE) / 2)) TOP=$(((HEIGHT - 480 * SCALE) / 2))
}

# Puts the pointer over screen pixel ($1, $2) and lets the program see it.
point_at() {
    picture_geometry
    xdotool mousemove --window "$wid" $((LEFT + $1 * SCALE + SCALE / 2)) \
        $((TOP + $2 * SCALE + SCALE / 2))
    sleep 0.3
}

# A quick click (no hold) over screen pixel ($1, $2).
quick_click() {
    point_at "$1" "$2"
    xdotool click 1
}

# A click held about as long as a hand holds one.
held_click() {
    point_at "$1" "$2"
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

colour() {
    picture_geometry
    "$pixel" $((WX + LEFT + $1 * SCALE)) $((WY + TOP + $2 * SCALE))
}

# Waits up to 30 s until screen pixel ($1, $2) is (or with '!' is not) $3.
wait_colour() {
    local c
    for _ in $(seq 300); do
        c=$(colour "$1" "$2")
        if [ "${4:-}" = not ]; then [ "$c" != "$3" ] && return 0; else [ "$c" = "$3" ] && return 0; fi
        kill -0 "$pid" 2>/dev/null || fail "ended"
        sleep 0.1
    done
    fail "pixel ($1, $2) is $c: $5"
}

# The title's second line is white at (55, 85), whatever the window showed
# before its first present; the title is black at the right, where the sheet
# shows the set's background.
wait_colour 55 85 FFFFFF "" "no title screen"
[ "$(colour 600 300)" = 000000 ] || fail "the title is not black at the right"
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
[ "$(colour 450 60)" = "$sheet_spot" ] || fail "a click acted twice"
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
point_at 130 236
xdotool mousedown 1 mouseup 1 mousemove_relative -- 0 $((-11 * SCALE))
wait_colour 600 300 0000AA not "no sheet after a quick click and a move"
wait_colour 600 300 000000 not "no sheet after a quick click and a move"
sleep 0.5
[ "$(colour 600 300)" != "$first_background" ] ||
    fail "a quick click on row 3 followed by a move onto row 2 opened row 2"
kill -0 "$pid" 2>/dev/null || fail "ended"
echo "tilvane window test passed"
