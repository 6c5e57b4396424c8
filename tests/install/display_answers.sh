#!/usr/bin/env bash
# The check scripts/run.sh makes before it opens the viewer's window: no
# display named, a display named with no server behind it, and a display
# that answers (Xvfb).
# Usage: display_answers.sh DISPLAY_ANSWERS
set -euo pipefail
probe=$1
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }

fail() {
    echo "FAIL: $*"
    exit 1
}

# A display number with no server, socket or lock: nothing is there.
free=77
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

env -u DISPLAY -u WAYLAND_DISPLAY "$probe" && fail "no display named, yet it answers"
env -u WAYLAND_DISPLAY DISPLAY=":$free" "$probe" && fail "nothing on :$free, yet it answers"

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number once it listens.
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/number" 2>/dev/null &
server=$!
read -r -t 30 number <"$work/number" || fail "Xvfb did not start"
env -u WAYLAND_DISPLAY DISPLAY=":$number" "$probe" || fail "Xvfb on :$number does not answer"
echo "display checks: none named and :$free do not answer, :$number does"
