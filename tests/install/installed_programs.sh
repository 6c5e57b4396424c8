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

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d)
viewer_pid=
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

for program in slabrix tilvane tisexport tisimport; do
    [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is not installed"
done
[ -f "$prefix/share/tilvane/Larrow.CUR" ] || fail "no $prefix/share/tilvane/Larrow.CUR"

"$make_sample" SAMPLE.PCX
echo "Installed set" | "$prefix/bin/slabrix" SAMPLE >slabrix.out 2>&1 ||
    fail "slabrix: status $? $(cat slabrix.out)"
[ "$(stat -c %s V01.TIS)" -ge 63904 ] || fail "V01.TIS is not a whole set"

"$prefix/bin/tisexport" V01.TIS V01.png || fail "tisexport: status $?"
file V01.png | grep -q 'PNG image data, 640 x 480' || fail "V01.png: $(file V01.png)"
"$prefix/bin/tisimport" --name "Installed set" V01.png V02.TIS || fail "tisimport: status $?"
cmp V01.TIS V02.TIS || fail "the set did not come back from V01.png"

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
    fail "tilvane headless: status $? $(cat tilvane.out)"
[ -f sheet.png ] || fail "no screenshot of the sheet"

# The pointer, in a window under Xvfb, tip at (x, y). At (x+1, y) the
# installed arrow shows the screen, the driver's own arrow is black; at
# (x+1, y+1) and (x+2, y+2) the installed arrow is black, the driver's white;
# (x+1, y+2) is white in both.
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "xvfb-run or xdotool missing: the pointer is not checked"
    exit 77
fi
[ -f Larrow.CUR ] && fail "the test folder holds a Larrow.CUR"
cat >window.sh <<'END'
#!/usr/bin/env bash
set -euo pipefail
prefix=$1 pixel=$2
DOSPC_MUTE=1 "$prefix/bin/tilvane" >window.out 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=
for _ in $(seq 100); do
    wid=$(xdotool search --name '^tilvane$' 2>/dev/null | head -n 1) || true
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "no window titled tilvane: $(cat window.out)"; exit 1; }
info=$(xwininfo -id "$wid")
wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
width=$(sed -n 's/.*Width: *//p' <<<"$info")
height=$(sed -n 's/.*Height: *//p' <<<"$info")
scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
left=$(((width - 640 * scale) / 2)) top=$(((height - 480 * scale) / 2))
# A spot of the file selector's plain blue, right of its buttons: the
# arrow's outline shows black on it.
x=250 y=235
shown() { "$pixel" $((wx + left + $1 * scale)) $((wy + top + $2 * scale)); }
seen=
for _ in $(seq 300); do
    xdotool mousemove --window "$wid" $((left + x * scale + scale / 2)) $((top + y * scale + scale / 2))
    sleep 0.1
    seen="$(shown $((x + 1)) $y) $(shown $((x + 1)) $((y + 1))) $(shown $((x + 1)) $((y + 2))) $(shown $((x + 2)) $((y + 2)))"
    read -r beside below white right <<<"$seen"
    if [ "$below" = 000000 ] && [ "$white" = FFFFFF ] && [ "$right" = 000000 ] &&
        [ "$beside" != 000000 ]; then
        echo "the installed arrow is shown ($seen)"
        exit 0
    fi
done
echo "not the installed arrow at the pointer: $seen (beside, below, white, right)"
exit 1
END
chmod +x window.sh
xvfb-run -a -s "-screen 0 1024x768x24" ./window.sh "$prefix" "$pixel" ||
    fail "the pointer in the window"
echo "installed programs ran from $prefix"
