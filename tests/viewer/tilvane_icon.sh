#!/usr/bin/env bash
# The viewer's window carries the viewer's icon: under Xvfb, the window's
# _NET_WM_ICON holds the installed 64 px icon, pixel for pixel (as ARGB
# words). Exit status 77 (skipped) when a tool is missing.
# Usage: tilvane_icon.sh TILVANE ICON-64.png
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    for tool in xvfb-run xdotool xprop convert od; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
shift
tilvane=$(realpath "$1")
icon=$(realpath "$2")

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/out" ] && cat "$work/out"
    exit 1
}

# In a folder without sets the viewer waits in its options menu.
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

# Read as plain numbers: xprop draws an icon as text art by default.
property=
for _ in $(seq 100); do
    property=$(xprop -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON)
    [[ "$property" == *"= 64, 64, "* ]] && break
    sleep 0.1
done
[[ "$property" == *"= 64, 64, "* ]] || fail "no 64 px icon on the window: $property"

expected=$(convert "$icon" -depth 8 RGBA:- | od -An -v -tu1 | awk '
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
        printf "64, 64"
        for (i = 0; i < n; i += 4) printf ", %.0f", v[i + 3] * 16777216 + v[i] * 65536 + v[i + 1] * 256 + v[i + 2]
    }')
[ "$(wc -w <<<"$expected")" -eq $((2 + 64 * 64)) ] || fail "the icon file $icon is not 64 x 64"
actual=${property#*= }
[ "$actual" = "$expected" ] || fail "the window's icon differs from $icon"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "the window carries the 64 px icon"
