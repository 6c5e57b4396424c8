#!/usr/bin/env bash
# With DISPLAY naming an X server that is not there, the program runs headless
# and nothing at all is written on standard error.
# Usage: stale_display.sh SMOKE-PROGRAM
set -euo pipefail

program=$1
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
done
err=$(mktemp)
trap 'rm -f "$err"' EXIT

status=0
out=$(env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=":$number" DOSPC_MUTE=1 \
    "$program" 2>"$err") || status=$?
if [ "$out" != "no window" ] || [ -s "$err" ]; then
    echo "FAIL: exit status $status"
    echo "--- standard output:"
    echo "$out"
    echo "--- standard error:"
    cat "$err"
    exit 1
fi
echo "stale display test passed"
