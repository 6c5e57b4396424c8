#!/usr/bin/env bash
# A program that draws and then computes without polling for input shows the
# drawing while it computes: a screenshot taken during the computation has
# it. Exit status 77 (skipped) when Xvfb or xdotool is missing.
# Usage: busy_draw.sh BUSY-PROGRAM PIXEL-HELPER
set -euo pipefail

program=$1
pixel=$2

source "$(dirname "$0")/../../support/x11.sh"
x11_begin bare xdotool xwininfo

x11_run "$program"
pid=$X11_PID
for _ in $(seq 600); do
    grep -qx drawn "$x11_out" && break
    kill -0 "$pid" 2>/dev/null || x11_fail "ended early"
    sleep 0.05
done
grep -qx drawn "$x11_out" || x11_fail "never drew"

wid=$(xdotool search --name '^busydraw$' | head -n 1) || true
[ -n "$wid" ] || x11_fail "no window titled busydraw"
# The program computes until told, so the bar has all the time a busy X
# server needs to show; the deadline is only for a bar that never comes.
inside=
for _ in $(seq 300); do
    inside=$(x11_colour "$pixel" "$wid" 320 240)
    [ "$inside" = 00AA00 ] && break
    sleep 0.1
done
# Inside the bar, and just outside it.
outside=$(x11_colour "$pixel" "$wid" 320 199)
[ "$inside" = 00AA00 ] || x11_fail "the bar does not show during the computation ($inside)"
[ "$outside" = 000000 ] || x11_fail "the screen around the bar is $outside"
kill -USR1 "$pid"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || x11_fail "exit status $status"
grep -qx computed "$x11_out" || x11_fail "the computation was not ended by the test"
echo "busy drawing test passed"
