#!/usr/bin/env bash
# The viewer's CPU share while it waits on its title screen, in the file
# selector, on a set's sheet and on a magnified tile, in a real window
# (Xvfb, with openbox, a window at 1x), over SECONDS each. SET-FOLDER must
# hold at least one set; the first row is picked, then the top-left tile.
#   bench/tilvane_idle.sh BUILD-DIR SET-FOLDER [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
sets=$2
seconds=${3:-10}
source "$(dirname "$0")/../tests/support/x11.sh"
x11_need xdotool
x11_start 1600x1000x24
x11_manager openbox
cd "$sets"
env -u DOSPC_HEADLESS DOSPC_MUTE=1 "$build/viewer/tilvane" >/dev/null 2>&1 &
pid=$!
x11_track "$pid"
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    sleep 2
    local before after
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    echo "$1: $(awk -v t=$((after - before)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }') % of one core"
}
wid=$(x11_window tilvane)
measure "title screen"
xdotool mousemove --window "$wid" 320 240 click 1
measure "file selector"
xdotool mousemove --window "$wid" 130 214 click 1
measure "tile sheet"
xdotool mousemove --window "$wid" 20 20 click 1
measure "magnified tile"
kill $pid
