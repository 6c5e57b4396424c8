#!/usr/bin/env bash
# The display check keeps its connection. An X server that has no other
# client resets when its last one leaves, and a connection made during the
# reset fails: were the check to let go, any client that came and went
# before the window's connection (another program, a test's xdotool) could
# reset the server under it. A root window property, which a reset clears,
# shows whether the server stayed: set by a client that then leaves, it must
# still be there. Exit status 77 (skipped) when Xvfb or xprop is missing.
# Usage: display_held.sh DISPLAY_HELD
set -euo pipefail
checker=$1

source "$(dirname "$0")/../../support/x11.sh"
x11_need Xvfb xprop
x11_start 640x480x24 resets

# Its input a pipe that this script holds open (read-write: no wait for a
# reader), so that it waits until told; named on the command itself, since
# a command sent to the background otherwise reads /dev/null.
mkfifo "$x11_work/hold"
exec 4<>"$x11_work/hold"
"$checker" <"$x11_work/hold" >"$x11_out" 2>"$x11_err" 4>&- &
X11_PID=$!
x11_track "$X11_PID"
x11_wait_line answers "$x11_out" "$X11_PID" || x11_fail "the display check did not answer"

xprop -root -f TILEKIT_HELD 8s -set TILEKIT_HELD kept
value=$(xprop -root TILEKIT_HELD 2>&1) || x11_fail "the server did not answer again: $value"
[ "$value" = 'TILEKIT_HELD(STRING) = "kept"' ] ||
    x11_fail "the server reset once the only other client left: $value"
exec 4>&-
x11_wait_end "$X11_PID" "$(x11_now_ms)"
[ "$STATUS" -eq 0 ] || x11_fail "the checker ended with status $STATUS"
echo "the display check holds its connection: the server kept its root property"
