#!/usr/bin/env bash
# The viewer on a real Wayland compositor, with DISPLAY unset.
#
#   tilvane_wayland.sh window TILVANE SET-FILE
#     weston with its X11 backend inside an Xvfb of its own (kiosk shell: the
#     viewer's window fills the 640 x 480 output at (0, 0)), driven through
#     weston's X window by xdotool: a click on the set's row opens its sheet,
#     the right button goes back to the selector, Esc ends the run with
#     status 0. Each screen, taken by weston-screenshooter, must equal the
#     same step of a headless run, pixel for pixel, the pointer's pixels
#     aside.
#   tilvane_wayland.sh no-seat TILVANE SET-FILE
#     weston's headless backend, which offers no input seat (SDL 2.26 crashes
#     in its start there): the viewer says so and ends with status 1; asked
#     for a window with a script (DOSPC_HEADLESS=0), it runs headless.
#
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

mode=$1
tilvane=$(realpath "$2")
set_file=$(realpath "$3")

tools=(weston convert)
[ "$mode" = window ] && tools+=(Xvfb xdotool weston-screenshooter)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
weston_pid=
viewer_pid=
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($mode): $*"
    for log in weston viewer; do
        [ -s "$work/$log.log" ] && { echo "--- $log:"; tail -n 20 "$work/$log.log"; }
    done
    exit 1
}

# The compositor's socket lives in a runtime folder of the test's own.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=tilvane-test-$$
mkdir "$work/sets"
cp "$set_file" "$work/sets/v01.tis"

# Starts weston with the backend's options; waits for its socket.
start_weston() {
    weston --socket="$socket" --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 300); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && return 0
        kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at its start"
        sleep 0.1
    done
    fail "weston made no socket"
}

# Runs the viewer on the compositor alone, in the folder of sets; the
# arguments go to env first.
start_viewer() {
    (cd "$work/sets" && exec env -u DISPLAY "$@" WAYLAND_DISPLAY="$socket" DOSPC_MUTE=1 \
        "$tilvane" >"$work/viewer.log" 2>&1) &
    viewer_pid=$!
}

# Sets status to the viewer's once it ends, within a minute.
wait_for_viewer() {
    for _ in $(seq 600); do
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$viewer_pid" 2>/dev/null; then
        fail "the viewer did not end"
    fi
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=
}

if [ "$mode" = no-seat ]; then
    start_weston --backend=headless-backend.so
    start_viewer
    wait_for_viewer
    [ "$status" -eq 1 ] || fail "status $status, not 1"
    grep -qx "tilvane: the Wayland compositor offers no input seat (no pointer or keyboard) for the window" \
        "$work/viewer.log" || fail "no word of the missing seat"
    printf 'wait 200\nkey Esc\n' >"$work/esc.txt"
    start_viewer DOSPC_HEADLESS=0 DOSPC_SCRIPT="$work/esc.txt"
    wait_for_viewer
    [ "$status" -eq 0 ] || fail "asked for a window with a script: status $status, not 0"
    echo "no seat: told, status 1; with a script, headless"
    exit 0
fi

# The headless run of the same steps: its screens are the reference.
mkdir "$work/headless"
cp "$set_file" "$work/headless/v01.tis"
cat >"$work/headless/steps.txt" <<'EOF'
move 620 460
wait 300
screenshot selector.png
click 150 215
wait 300
screenshot sheet.png
click 150 215 right
wait 300
screenshot back.png
key Esc
EOF
(cd "$work/headless" && DOSPC_HEADLESS=1 DOSPC_SCRIPT=steps.txt "$tilvane") ||
    fail "the headless run failed"

# An X server on a display no one else has (it picks and tells a free one).
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=
read -r -t 30 number <"$work/display" || true
[ -n "$number" ] || fail "Xvfb told no display"
export DISPLAY=:$number

start_weston --backend=x11-backend.so --shell=kiosk-shell.so --debug --use-pixman \
    --width=640 --height=480
output=
for _ in $(seq 300); do
    output=$(xdotool search --class '^weston' | head -n 1) || true
    [ -n "$output" ] && break
    sleep 0.1
done
[ -n "$output" ] || fail "no X window of weston's"
xdotool mousemove --window "$output" 620 460

# The sanitizer run's settings do not hold here. Wayland has no window
# surface of its own: SDL shows one through a renderer's texture, which
# SDL_FRAMEBUFFER_ACCELERATION=0 forbids. And SDL 2.26's Wayland driver and
# libdecor leak at exit, partly from libraries SDL has unloaded before the
# report, which no suppression can name; the project's own code is
# leak-checked by the headless run above, the no-seat runs and the X11
# window tests.
start_viewer -u SDL_FRAMEBUFFER_ACCELERATION \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The screen without the pointer's pixels (its arrow, and any host pointer,
# drawn from (x, y) down and right), as bytes to compare.
masked() {
    convert "$1" -alpha off -type TrueColor -fill black \
        -draw "rectangle $(($2 - 2)),$(($3 - 2)) $(($2 + 17)),$(($3 + 25))" -depth 8 RGB:- | md5sum
}

# Waits until weston's output shows the headless run's screen $1, the
# pointer at ($2, $3) aside.
shows() {
    local expected actual shot
    expected=$(masked "$work/headless/$1" "$2" "$3")
    mkdir -p "$work/shots"
    for _ in $(seq 300); do
        kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended before showing $1"
        rm -f "$work/shots"/*.png
        (cd "$work/shots" && WAYLAND_DISPLAY="$socket" weston-screenshooter >/dev/null 2>&1) || true
        shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n 1) || true
        if [ -n "$shot" ]; then
            actual=$(masked "$shot" "$2" "$3")
            [ "$actual" = "$expected" ] && { cp "$shot" "$work/last-match.png"; return 0; }
        fi
        sleep 0.1
    done
    fail "weston's output never showed the headless $1"
}

shows selector.png 620 460
xdotool mousemove --window "$output" 150 215
sleep 0.2
xdotool click 1
shows sheet.png 150 215
# Kept for a look, when asked to.
[ -n "${TILVANE_WAYLAND_KEEP:-}" ] && cp "$work/last-match.png" "$TILVANE_WAYLAND_KEEP"
xdotool click 3
shows back.png 150 215
xdotool key Escape
wait_for_viewer
[ "$status" -eq 0 ] || fail "status $status after Esc, not 0"
echo "on weston: the sheet and the selector as headless, status 0"
