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
if [ "${INSIDE:-}" != 1 ]; then
    INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
times=()
for _ in $(seq "$runs"); do
    start=$(now_ms)
    env -u DOSPC_HEADLESS -u DOSPC_MUTE "$tilvane" >/dev/null 2>&1 &
    pid=$!
    wid=
    until [ -n "$wid" ]; do
        wid=$(xdotool search --name '^tilvane$' 2>/dev/null | head -n 1) || true
    done
    info=$(xwininfo -id "$wid")
    wx=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    wy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    scale=$((width / 640 < height / 480 ? width / 640 : height / 480))
    x=$((wx + (width - 640 * scale) / 2 + 51 * scale))
    y=$((wy + (height - 480 * scale) / 2 + 100 * scale))
    until [ "$("$pixel" "$x" "$y")" = FFFFFF ]; do :; done
    times+=($(($(now_ms) - start)))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "launch to title, ms: ${times[*]}; median $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")"
