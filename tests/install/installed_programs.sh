#!/usr/bin/env bash
# Runs the programs installed under PREFIX (a `cmake --install` prefix, or
# the usr/ of an unpacked package) as a user would, from a folder without
# Larrow.CUR: the sample picture converted, the set exported, the set opened
# headless; then, under Xvfb, the viewer's window shows the installed arrow
# (told from the mouse driver's own by three pixels at its tip).
# Usage: installed_programs.sh PREFIX MAKE_SAMPLE_PCX X11_PIXEL
set -euo pipefail

prefix=$1
make_sample=$2
pixel=$3

source "$(dirname "$0")/../support/x11.sh"
work=$x11_work
cd "$work"

for program in slabrix tilvane tisexport tisimport; do
    [ -x "$prefix/bin/$program" ] || x11_fail "$prefix/bin/$program is not installed"
done
[ -f "$prefix/share/tilvane/Larrow.CUR" ] || x11_fail "no $prefix/share/tilvane/Larrow.CUR"

"$make_sample" SAMPLE.PCX
echo "Installed set" | "$prefix/bin/slabrix" SAMPLE >slabrix.out 2>&1 ||
    x11_fail "slabrix: status $? $(cat slabrix.out)"
[ "$(stat -c %s V01.TIS)" -ge 63904 ] || x11_fail "V01.TIS is not a whole set"

"$prefix/bin/tisexport" V01.TIS V01.png || x11_fail "tisexport: status $?"
file V01.png | grep -q 'PNG image data, 640 x 480' || x11_fail "V01.png: $(file V01.png)"
"$prefix/bin/tisimport" --name "Installed set" V01.png V02.TIS || x11_fail "tisimport: status $?"
cmp V01.TIS V02.TIS || x11_fail "the set did not come back from V01.png"

# Headless: the sheet of the set named on the command line (the sample's
# tile 0, white frame and field of colour 1, and tile 1, field of colour 2,
# at their places), left by a click beside the tiles and Esc in the selector.
cat >open.txt <<'END'
wait 300
screenshot sheet.png
expect-pixel 0 30 15
expect-pixel 3 30 1
expect-pixel 63 30 2
click 600 30
wait 300
key Esc
END
DOSPC_HEADLESS=1 DOSPC_SCRIPT=open.txt "$prefix/bin/tilvane" V01.TIS >tilvane.out 2>&1 ||
    x11_fail "tilvane headless: status $? $(cat tilvane.out)"
[ -f sheet.png ] || x11_fail "no screenshot of the sheet"

# The pointer, in a window under Xvfb, tip at (x, y). At (x+1, y) the
# installed arrow shows the screen, the driver's own arrow is black; at
# (x+1, y+1) and (x+2, y+2) the installed arrow is black, the driver's white;
# (x+1, y+2) is white in both.
x11_need Xvfb xdotool xwininfo
[ -f Larrow.CUR ] && x11_fail "the test folder holds a Larrow.CUR"
x11_start 1024x768x24
x11_run_window tilvane "$prefix/bin/tilvane"
wid=$X11_WID
# A spot of the file selector's plain blue, right of its buttons: the
# arrow's outline shows black on it.
x=250 y=235
shown() { x11_colour "$pixel" "$wid" "$1" "$2"; }
seen=
for _ in $(seq 300); do
    x11_geometry "$wid"
    xdotool mousemove --window "$wid" $((LEFT + x * SCALE + SCALE / 2)) $((TOP + y * SCALE + SCALE / 2))
    sleep 0.1
    seen="$(shown $((x + 1)) $y) $(shown $((x + 1)) $((y + 1))) $(shown $((x + 1)) $((y + 2))) $(shown $((x + 2)) $((y + 2)))"
    read -r beside below white right <<<"$seen"
    if [ "$below" = 000000 ] && [ "$white" = FFFFFF ] && [ "$right" = 000000 ] &&
        [ "$beside" != 000000 ]; then
        echo "the installed arrow is shown ($seen)"
        echo "installed programs ran from $prefix"
        exit 0
    fi
done
x11_fail "not the installed arrow at the pointer: $seen (beside, below, white, right)"
