#!/usr/bin/env bash
# Launch to title: from starting the viewer until its window shows the whole
# title screen (a pixel of the subtitle, the last thing drawn, turns white),
# in a real window under Xvfb, RUNS times; prints each time and the median.
# Sound is left on, as a user runs it.
#   bench/launch_to_title.sh TILVANE PIXEL-HELPER [RUNS]
# PIXEL-HELPER is the window tests' pixel reader (build/tests/dospc/host/x11_pixel).
set -euo pipefail
tilvane=$(realpath "$1")
pixel=$(realpath "$2")
runs=${3:-7}
source "$(dirname "$0")/../tests/support/x11.sh"
x11_need xdotool xwininfo
x11_start
cd "$x11_work"
times=()
for _ in $(seq "$runs"); do
    start=$(x11_now_ms)
    env -u DOSPC_HEADLESS -u DOSPC_MUTE "$tilvane" >/dev/null 2>&1 &
    pid=$!
    wid=
    until [ -n "$wid" ]; do
        wid=$(xdotool search --name '^tilvane$' 2>/dev/null | head -n 1) || true
    done
    x11_geometry "$wid"
    x=$((WX + LEFT + 51 * SCALE))
    y=$((WY + TOP + 100 * SCALE))
    until [ "$("$pixel" "$x" "$y")" = FFFFFF ]; do :; done
    times+=($(($(x11_now_ms) - start)))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "launch to title, ms: ${times[*]}; median $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")"
