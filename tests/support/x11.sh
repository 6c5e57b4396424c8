# The window scripts' one X helper, sourced by every window test and bench
# script (bash, after `set -euo pipefail`). It keeps a scratch folder
# ($x11_work, with $x11_out and $x11_err for a program's output), what it
# starts, and removes both on exit.
#
#   x11_begin bare|openbox|- TOOL...  the usual start: the tools needed
#                              (exit 77 without them), an X server, the
#                              window manager (none for bare; for -, no
#                              server either: the script starts its own)
#   x11_need TOOL...           exit 77 (skipped) unless every tool is there
#   x11_start [WxHxD [resets]] an Xvfb of its own on a free display (the
#                              server picks it, -displayfd); sets DISPLAY
#                              and X11_SERVER (its pid, for a script that
#                              ends it itself; one server a call); it does
#                              not reset when its last client leaves, unless
#                              told "resets"
#   x11_manager bare|openbox   no window manager, or openbox, waited for
#   x11_track PID              a process of the script's, killed on exit
#   x11_run COMMAND...         starts COMMAND muted (DOSPC_MUTE=1), output in
#                              $x11_out and $x11_err, killed on exit; sets
#                              X11_PID
#   x11_run_window TITLE COMMAND...  the same, then waits for its window
#                              titled TITLE; sets X11_PID and X11_WID
#   x11_wait_line LINE FILE PID [COPIES]  waits up to 30 s for LINE (COPIES
#                              copies of it, 1 unless told) in FILE while PID
#                              runs; false when they do not come
#   x11_fail MESSAGE           "FAIL (x11_case): MESSAGE" (x11_case when set),
#                              every file named in x11_logs ($x11_out and
#                              $x11_err unless told) that is there shown,
#                              exit 1
#   x11_now_ms                 the host's clock in milliseconds
#   x11_wait_end PID START_MS  waits up to 30 s for PID to end; sets ELAPSED
#                              (ms since START_MS) and STATUS (its exit
#                              status); fails when it is still running
#   x11_wait_lost PID START_MS  x11_wait_end, then the end of a program whose
#                              display went: status 1, "the connection to the
#                              display was lost" alone on standard error, and
#                              "close handler" among its output
#   x11_window TITLE           prints the id of the window titled TITLE,
#                              waited for up to 30 s (empty when none)
#   x11_geometry WID           sets WX, WY (the window on the screen), SCALE,
#                              LEFT and TOP (the 640 x 480 picture in it)
#   x11_point WID X Y          the host pointer over picture pixel (X, Y)
#   x11_click WID X Y [MS]     a click there: quick (press and release at
#                              once), or the button held MS milliseconds
#   x11_colour HELPER WID X Y  the colour the display shows at picture pixel
#                              (X, Y), read by the pixel helper program
#   x11_screenshot WID FILE    the window's content as a PNG
#   x11_on_exit COMMAND        one more command for the clean-up
#
# xwininfo, not xdotool, gives the geometry: under a window manager xdotool
# counts the frame's offset twice.

x11_work=$(mktemp -d)
x11_out=$x11_work/out
x11_err=$x11_work/err
x11_pids=()
x11_extra_cleanup=
x11_cleanup() {
    if [ -n "$x11_extra_cleanup" ]; then eval "$x11_extra_cleanup" || true; fi
    local p
    for ((p = ${#x11_pids[@]} - 1; p >= 0; p--)); do
        kill "${x11_pids[p]}" 2>/dev/null || true
    done
    rm -rf "$x11_work"
}
trap x11_cleanup EXIT

x11_on_exit() {
    x11_extra_cleanup="${x11_extra_cleanup:+$x11_extra_cleanup; }$*"
}

x11_track() {
    x11_pids+=("$1")
}

x11_run() {
    DOSPC_MUTE=1 "$@" >"$x11_out" 2>"$x11_err" &
    X11_PID=$!
    x11_track "$X11_PID"
}

x11_run_window() {
    local title=$1
    shift
    x11_run "$@"
    X11_WID=$(x11_window "$title")
    [ -n "$X11_WID" ] || x11_fail "no window titled $title"
}

x11_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
}

x11_start() {
    x11_need Xvfb
    local size=${1:-1280x1024x24} reset=-noreset
    [ "${2:-}" = resets ] && reset=
    rm -f "$x11_work/display"
    # -noreset: an X server resets when its last client leaves, and a new
    # client's connection fails while it does. Without a window manager a
    # script's own clients (xdotool, xprop) come and go beside the program's:
    # on a loaded machine a window's connection fell into such a reset
    # ("x11 not available" from SDL, and the run went on headless).
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp $reset 3>"$x11_work/display" >/dev/null 2>&1 &
    X11_SERVER=$!
    x11_track "$X11_SERVER"
    local _
    for _ in $(seq 300); do
        [ -s "$x11_work/display" ] && break
        sleep 0.1
    done
    [ -s "$x11_work/display" ] || { echo "FAIL: Xvfb gave no display"; exit 1; }
    export DISPLAY=":$(head -n 1 "$x11_work/display")"
}

x11_manager() {
    [ "$1" = bare ] && return 0
    x11_need "$1" xprop
    # Its log and session files go to the scratch folder, not the user's cache.
    XDG_CACHE_HOME="$x11_work/cache" "$1" >/dev/null 2>&1 &
    x11_track $!
    local _
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "FAIL: the window manager $1 did not start"
    exit 1
}

x11_begin() {
    local manager=$1
    shift
    x11_need Xvfb "$@"
    case $manager in
        -) return 0 ;;
        bare) ;;
        *) x11_need "$manager" xprop ;;
    esac
    x11_start
    x11_manager "$manager"
}

x11_wait_line() {
    local _ copies=${4:-1}
    for _ in $(seq 300); do
        [ "$(grep -cx -- "$1" "$2")" -ge "$copies" ] && return 0
        kill -0 "$3" 2>/dev/null || break
        sleep 0.1
    done
    [ "$(grep -cx -- "$1" "$2")" -ge "$copies" ]
}

x11_case=
x11_logs=("$x11_out" "$x11_err")
x11_fail() {
    echo "FAIL${x11_case:+ ($x11_case)}: $*"
    local log
    for log in "${x11_logs[@]}"; do
        [ -e "$log" ] || continue
        echo "--- $(basename "$log"):"
        cat "$log"
    done
    exit 1
}

x11_now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

x11_wait_end() {
    while kill -0 "$1" 2>/dev/null && [ $(($(x11_now_ms) - $2)) -lt 30000 ]; do
        sleep 0.02
    done
    ELAPSED=$(($(x11_now_ms) - $2))
    kill -0 "$1" 2>/dev/null && x11_fail "still running after ${ELAPSED} ms"
    STATUS=0
    wait "$1" || STATUS=$?
}

x11_wait_lost() {
    x11_wait_end "$1" "$2"
    [ "$STATUS" -eq 1 ] || x11_fail "exit status $STATUS, expected 1"
    [ "$(cat "$x11_err")" = "the connection to the display was lost" ] ||
        x11_fail "standard error is not the one line"
    grep -qx "close handler" "$x11_out" || x11_fail "the close handler did not run"
}

x11_window() {
    local wid= _
    for _ in $(seq 300); do
        wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$wid" ] && break
        sleep 0.1
    done
    echo "$wid"
}

x11_geometry() {
    local info width height
    info=$(xwininfo -id "$1")
    WX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    WY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    SCALE=$((width / 640 < height / 480 ? width / 640 : height / 480))
    LEFT=$(((width - 640 * SCALE) / 2))
    TOP=$(((height - 480 * SCALE) / 2))
}

x11_point() {
    x11_geometry "$1"
    xdotool mousemove --window "$1" $((LEFT + $2 * SCALE + SCALE / 2)) \
        $((TOP + $3 * SCALE + SCALE / 2))
    sleep 0.3
}

x11_click() {
    x11_point "$1" "$2" "$3"
    if [ -z "${4:-}" ]; then
        xdotool click 1
    else
        xdotool mousedown 1
        sleep "$(awk -v ms="$4" 'BEGIN { printf "%.3f", ms / 1000 }')"
        xdotool mouseup 1
    fi
}

x11_colour() {
    x11_geometry "$2"
    "$1" $((WX + LEFT + $3 * SCALE)) $((WY + TOP + $4 * SCALE))
}

x11_screenshot() {
    x11_need import
    import -window "$1" "$2"
}
