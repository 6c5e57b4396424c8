#!/usr/bin/env bash
# The viewer's CPU share while it waits on its title screen and in the file
# selector, in a real window (Xvfb, with openbox), over SECONDS each.
#   bench/tilvane_idle.sh BUILD-DIR SET-FOLDER [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
sets=$2
seconds=${3:-10}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
sleep 1
cd "$sets"
env -u DOSPC_HEADLESS DOSPC_MUTE=1 "$build/viewer/tilvane" >/dev/null 2>&1 &
pid=$!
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
measure "title screen"
xdotool key Return
measure "file selector"
kill $pid
