#!/usr/bin/env bash
# The viewer's window carries the viewer's icon: under Xvfb, the window's
# _NET_WM_ICON holds the installed 64 px icon, pixel for pixel (as ARGB
# words). Exit status 77 (skipped) when a tool is missing.
# Usage: tilvane_icon.sh TILVANE ICON-64.png
set -euo pipefail

tilvane=$(realpath "$1")
icon=$(realpath "$2")

source "$(dirname "$0")/../support/x11.sh"
x11_begin bare xdotool xprop convert od

# In a folder without sets the viewer waits in its options menu.
mkdir "$x11_work/empty"
cd "$x11_work/empty"
x11_run_window tilvane "$tilvane"
wid=$X11_WID

# Read as plain numbers: xprop draws an icon as text art by default.
property=
start=$(x11_now_ms)
while [ $(($(x11_now_ms) - start)) -lt 30000 ]; do
    property=$(xprop -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON)
    [[ "$property" == *"= 64, 64, "* ]] && break
    sleep 0.1
done
[[ "$property" == *"= 64, 64, "* ]] || x11_fail "no 64 px icon on the window: $property"

expected=$(convert "$icon" -depth 8 RGBA:- | od -An -v -tu1 | awk '
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
        printf "64, 64"
        for (i = 0; i < n; i += 4) printf ", %.0f", v[i + 3] * 16777216 + v[i] * 65536 + v[i + 1] * 256 + v[i + 2]
    }')
[ "$(wc -w <<<"$expected")" -eq $((2 + 64 * 64)) ] || x11_fail "the icon file $icon is not 64 x 64"
actual=${property#*= }
[ "$actual" = "$expected" ] || x11_fail "the window's icon differs from $icon"
kill "$X11_PID"
wait "$X11_PID" 2>/dev/null || true
echo "the window carries the 64 px icon"
