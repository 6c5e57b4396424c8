#!/usr/bin/env bash
# The check scripts/run.sh makes before it opens the viewer's window: no
# display named, a display named with no server behind it, and a display
# that answers (Xvfb).
# Usage: display_answers.sh DISPLAY_ANSWERS
set -euo pipefail
probe=$1

source "$(dirname "$0")/../support/x11.sh"
x11_need Xvfb

# A display number with no server, socket or lock: nothing is there.
free=77
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

env -u DISPLAY -u WAYLAND_DISPLAY "$probe" && x11_fail "no display named, yet it answers"
env -u WAYLAND_DISPLAY DISPLAY=":$free" "$probe" && x11_fail "nothing on :$free, yet it answers"

# The helper's Xvfb picks a free display itself.
x11_start 640x480x24
number=${DISPLAY#:}
env -u WAYLAND_DISPLAY DISPLAY=":$number" "$probe" || x11_fail "Xvfb on :$number does not answer"
echo "display checks: none named and :$free do not answer, :$number does"
