#!/usr/bin/env bash
# Screens at 1x and at 4x: runs present_bench in a window that opens at
# 640 x 480 (an 800 x 600 display) and in one that opens at 2560 x 1920
# (a 3840 x 2160 display), each under an X server of its own (Xvfb).
#   bench/present_bench.sh BUILD-DIR [SCREENS]
set -euo pipefail
build=${1:-build}
screens=${2:-15}
source "$(dirname "$0")/../tests/support/x11.sh"
for size in 800x600 3840x2160; do
    printf '%s display: ' "$size"
    x11_start "${size}x24"
    env -u DOSPC_HEADLESS DOSPC_MUTE=1 "$build/bench/present_bench" "$screens"
    kill "$X11_SERVER"
    wait "$X11_SERVER" 2>/dev/null || true
done
