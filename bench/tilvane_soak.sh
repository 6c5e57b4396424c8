#!/usr/bin/env bash
# The viewer under random hands for a long while, in a real window (Xvfb,
# with openbox, a window at 1x): clicks held 0 to 150 ms, keys and drags
# from xdotool, at random. Every 10 s it records the viewer's resident
# memory and open file descriptors; at the end its CPU time. A line per
# sample: seconds, RSS in KB, open fds. The viewer may end by the keys it
# is sent (Esc in the selector, Ctrl+C); it is then started again, and the
# restart is counted.
#   bench/tilvane_soak.sh BUILD-DIR SET-FOLDER [SECONDS] [RANDOM-SEED]
set -euo pipefail
build=$(realpath "${1:-build}")
sets=$2
seconds=${3:-600}
RANDOM=${4:-1}
source "$(dirname "$0")/../tests/support/x11.sh"
x11_need xdotool
x11_start 1600x1000x24
x11_manager openbox
viewer=
x11_on_exit 'kill $viewer 2>/dev/null'
cd "$sets"

restarts=0
cpu_ticks=0
start_viewer() {
    env -u DOSPC_HEADLESS DOSPC_MUTE=1 "$build/viewer/tilvane" >/dev/null 2>&1 &
    viewer=$!
    wid=$(x11_window tilvane)
}
ticks() { awk '{print $14 + $15}' "/proc/$viewer/stat" 2>/dev/null || echo 0; }
alive() { kill -0 "$viewer" 2>/dev/null; }

# Esc and Ctrl+C end the program; they come seldom, so that most of the
# time goes to the screens themselves. SET-FOLDER should hold 9 or more sets.
keys=(Up Down Left Right Prior Next Home End Tab BackSpace Insert Delete Return space
      F1 F2 F5 F10 alt+o a s n x 1)
hold() { sleep "0.$(printf '%03d' $((RANDOM % 151)))"; }
# A point anywhere but on the selector's Finish and Cancel buttons (below
# the list of a folder of 9 or more sets), which end the program.
point() {
    while :; do
        x=$((RANDOM % 640)) y=$((RANDOM % 480))
        ((x >= 75 && x <= 220 && y >= 300 && y <= 360)) || break
    done
}
act() {
    local x y button=$((RANDOM % 8 == 0 ? 3 : 1))
    point
    case $((RANDOM % 10)) in
        0 | 1 | 2 | 3 | 4)
            xdotool mousemove --window "$wid" "$x" "$y" mousedown "$button"
            hold
            xdotool mouseup "$button" ;;
        5 | 6)
            xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
            point
            xdotool mousemove --window "$wid" "$x" "$y"
            hold
            xdotool mouseup 1 ;;
        7 | 8)
            xdotool key --window "$wid" "${keys[RANDOM % ${#keys[@]}]}" ;;
        9)
            if ((RANDOM % 4 == 0)); then xdotool key --window "$wid" Escape; fi
            if ((RANDOM % 40 == 0)); then xdotool key --window "$wid" ctrl+c; fi ;;
    esac
}

start_viewer
begin=$SECONDS
next_sample=0
before=$(ticks)
echo "# seconds rss_kb fds"
while ((SECONDS - begin < seconds)); do
    if ! alive; then
        cpu_ticks=$((cpu_ticks + last_ticks - before))
        restarts=$((restarts + 1))
        start_viewer
        before=$(ticks)
    fi
    last_ticks=$(ticks)
    if ((SECONDS - begin >= next_sample)); then
        rss=$(awk '/^VmRSS/ {print $2}' "/proc/$viewer/status" 2>/dev/null || echo 0)
        fds=$(ls "/proc/$viewer/fd" 2>/dev/null | wc -l)
        echo "$((SECONDS - begin)) $rss $fds"
        next_sample=$((next_sample + 10))
    fi
    act || true
    sleep "0.0$((RANDOM % 10))"
done
if alive; then cpu_ticks=$((cpu_ticks + $(ticks) - before)); fi
kill "$viewer" 2>/dev/null || true
awk -v t="$cpu_ticks" -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v r="$restarts" \
    'BEGIN { printf "# cpu %.1f s in %d s (%.1f %% of one core), %d restarts\n", t / hz, s, 100 * t / hz / s, r }'
