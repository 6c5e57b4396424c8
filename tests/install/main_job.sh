#!/usr/bin/env bash
# The main job's build (scripts/run.sh: the run preset's configuration and
# build target) builds no test, benchmark or fuzz binary, and configures
# without GoogleTest or Google Benchmark. Configured in a scratch folder;
# nothing is built.
# Usage: main_job.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

cd "$source"
cmake -S "$source" --preset run -B "$work/build" >"$work/configure.log" 2>&1 || fail "$(cat "$work/configure.log")"
if grep -E '^(GTest_DIR|GTEST_[A-Z_]*|benchmark_DIR):[A-Z]*=/' "$work/build/CMakeCache.txt"; then
    fail "the main job's configuration looks for GoogleTest or Google Benchmark"
fi
target=$(sed -n '/"name": "run"/,/}/s/.*"targets": \["\([^"]*\)"\].*/\1/p' CMakePresets.json)
[ -n "$target" ] || fail "the run build preset names no target"
# Every command the target needs, built or not: the programs are the
# outputs that are not objects.
ninja -C "$work/build" -t commands "$target" >"$work/commands.log"
linked=$(grep -oE ' -o [^ ]+' "$work/commands.log" | awk '{print $2}' | grep -v '\.o$' | sort -u)
echo "the main job links:"
echo "$linked"
for program in converter/slabrix viewer/tilvane export/tisexport import/tisimport; do
    grep -qx "$program" <<<"$linked" || fail "the main job does not build $program"
done
if grep -E '(^|/)(tests|bench|fuzz)/|_tests?$|_bench$|_fuzz$' <<<"$linked"; then
    fail "the main job builds a test binary"
fi
echo "the main job builds no test binary"
