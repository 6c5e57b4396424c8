# Shared by the scripts that end a window run from outside (window_kill.sh,
# window_loss.sh): a scratch folder, the cleanup of what they started, and
# the failure report with the run's output. Sourced; the script sets
# case_name, server, pid and wm_pid as it goes.
work=$(mktemp -d)
server=
pid=
wm_pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- standard output:"
    cat "$work/out"
    echo "--- standard error:"
    cat "$work/err"
    exit 1
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}
