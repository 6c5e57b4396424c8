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

source "$(dirname "$0")/../support/x11.sh"
x11_need weston convert
[ "$mode" = window ] && x11_need Xvfb xdotool weston-screenshooter
work=$x11_work
x11_case=$mode
x11_logs=("$work/weston.log" "$x11_out" "$x11_err")

# The compositor's socket lives in a runtime folder of the test's own.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=tilvane-test-$$
mkdir "$work/sets"
cp "$set_file" "$work/sets/v01.tis"

# Every wait below has a deadline of the clock, generous for a loaded
# machine: a wait counted in tries would shrink as each try slows down.
deadline_ms=60000

# Starts weston with the backend's options; waits for its socket.
start_weston() {
    weston --socket="$socket" --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    x11_track "$weston_pid"
    local start
    start=$(x11_now_ms)
    until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
        kill -0 "$weston_pid" 2>/dev/null || x11_fail "weston ended at its start"
        [ $(($(x11_now_ms) - start)) -lt "$deadline_ms" ] || x11_fail "weston made no socket"
        sleep 0.1
    done
}

# Runs the viewer on the compositor alone, in the folder of sets; the
# arguments go to env first. Sets viewer_pid.
start_viewer() {
    cd "$work/sets"
    x11_run env -u DISPLAY "$@" WAYLAND_DISPLAY="$socket" "$tilvane"
    viewer_pid=$X11_PID
    cd "$work"
}

# Sets status to the viewer's once it ends.
wait_for_viewer() {
    x11_wait_end "$viewer_pid" "$(x11_now_ms)"
    status=$STATUS
}

if [ "$mode" = no-seat ]; then
    start_weston --backend=headless-backend.so
    start_viewer
    wait_for_viewer
    [ "$status" -eq 1 ] || x11_fail "status $status, not 1"
    grep -qx "tilvane: the Wayland compositor offers no input seat (no pointer or keyboard) for the window" \
        "$x11_out" "$x11_err" || x11_fail "no word of the missing seat"
    printf 'wait 200\nkey Esc\n' >"$work/esc.txt"
    start_viewer DOSPC_HEADLESS=0 DOSPC_SCRIPT="$work/esc.txt"
    wait_for_viewer
    [ "$status" -eq 0 ] || x11_fail "asked for a window with a script: status $status, not 0"
    echo "no seat: told, status 1; with a script, headless"
    exit 0
fi

# The headless run of the same steps: its screens are the reference. The
# pointer is seen over the row before the click, so that the window's click
# is sent only once the viewer has its pointer there.
mkdir "$work/headless"
cp "$set_file" "$work/headless/v01.tis"
cat >"$work/headless/steps.txt" <<'END'
move 620 460
wait 300
screenshot selector.png
move 150 215
wait 300
screenshot over.png
click 150 215
wait 300
screenshot sheet.png
click 150 215 right
wait 300
screenshot back.png
key Esc
END
(cd "$work/headless" && DOSPC_HEADLESS=1 DOSPC_SCRIPT=steps.txt "$tilvane") ||
    x11_fail "the headless run failed"

x11_start 1024x768x24
start_weston --backend=x11-backend.so --shell=kiosk-shell.so --debug --use-pixman \
    --width=640 --height=480
# weston's X window, once it is mapped: a pointer warped over a window that
# is not yet shown reaches no one.
output=
start=$(x11_now_ms)
while [ -z "$output" ]; do
    output=$(xdotool search --onlyvisible --class '^weston' 2>/dev/null | head -n 1) || true
    [ -n "$output" ] && break
    [ $(($(x11_now_ms) - start)) -lt "$deadline_ms" ] || x11_fail "no X window of weston's shown"
    sleep 0.1
done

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

# Waits until weston's output shows the headless run's screen $1 with the
# pointer at ($2, $3), its pixels aside. A motion sent before the viewer's
# surface had the pointer is lost, and the viewer's pointer then stays where
# it started: each try moves the pointer off and back, so that the viewer is
# told where it is, whenever its surface came.
shows() {
    local expected actual shot start
    expected=$(masked "$work/headless/$1" "$2" "$3")
    mkdir -p "$work/shots"
    start=$(x11_now_ms)
    while :; do
        kill -0 "$viewer_pid" 2>/dev/null || x11_fail "the viewer ended before showing $1"
        xdotool mousemove --window "$output" $(($2 + 1)) "$3" mousemove --window "$output" "$2" "$3"
        rm -f "$work/shots"/*.png
        (cd "$work/shots" && WAYLAND_DISPLAY="$socket" weston-screenshooter >/dev/null 2>&1) || true
        shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n 1) || true
        if [ -n "$shot" ]; then
            actual=$(masked "$shot" "$2" "$3")
            [ "$actual" = "$expected" ] && { cp "$shot" "$work/last-match.png"; return 0; }
            cp "$shot" "$work/last-shot.png"
        fi
        if [ $(($(x11_now_ms) - start)) -ge "$deadline_ms" ]; then
            # Kept for a look, when asked to.
            [ -n "${TILVANE_WAYLAND_KEEP:-}" ] && [ -f "$work/last-shot.png" ] &&
                cp "$work/last-shot.png" "$TILVANE_WAYLAND_KEEP"
            x11_fail "weston's output never showed the headless $1 within $((deadline_ms / 1000)) s"
        fi
        sleep 0.1
    done
}

shows selector.png 620 460
shows over.png 150 215
xdotool click 1
shows sheet.png 150 215
# Kept for a look, when asked to.
[ -n "${TILVANE_WAYLAND_KEEP:-}" ] && cp "$work/last-match.png" "$TILVANE_WAYLAND_KEEP"
xdotool click 3
shows back.png 150 215
xdotool key Escape
wait_for_viewer
[ "$status" -eq 0 ] || x11_fail "status $status after Esc, not 0"
echo "on weston: the sheet and the selector as headless, status 0"
