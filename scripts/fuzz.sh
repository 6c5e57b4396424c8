#!/usr/bin/env bash
# Builds the fuzz targets (clang: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole tree) and runs each one from its
# seed corpus in fuzz/corpus/<target>. Any crash, leak, sanitizer report or
# broken check fails the run; the input that caused it is kept in
# build-fuzz/crashes/ and printed with the command that replays it.
#
#   scripts/fuzz.sh                 every target for 30 seconds (the test command's run)
#   scripts/fuzz.sh 600             every target for 10 minutes
#   scripts/fuzz.sh 3600 pcx_fuzz   one target for an hour
#
# FUZZ_SEED=N fixes libFuzzer's random seed. The test command sets it, so
# its short run takes the same road on every run of the same commit and a
# green commit stays green; runs without it explore new ground each time.
# With a seed, viewer_fuzz (a whole program a run, slow, so its road would
# end wherever the machine's speed left it) is bounded by a count of runs,
# about what the seconds would give on an idle machine, and by three times
# the seconds only as a guard: a slower machine walks less of the same road.
#
# New inputs that reach new code go to build-fuzz/corpus/<target>, never into
# the repository's seeds; copy the interesting ones over by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
all_targets=(pcx_fuzz png_fuzz tileset_fuzz script_fuzz ems_fuzz colours_fuzz cursor_fuzz areas_fuzz viewer_fuzz)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

# Largest input worth trying: a whole tile-set file, a picture with some lines.
max_len() {
  case "$1" in
    tileset_fuzz) echo 70000 ;;
    viewer_fuzz) echo 512 ;;
    pcx_fuzz|png_fuzz) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}" -- -j2 >/dev/null

# The viewer's runs are slow (a whole program from power-on); they grow to
# their full length at once rather than by libFuzzer's slow steps, so a short
# run reaches scripts long enough to open a set and come back. Mutations
# guided by compared values are left off: some comparisons take the host's
# clock (the listing cache's settling), which would steer a seeded road
# differently on every run, and a script has no magic numbers to find.
extra_args() {
  case "$1" in
    viewer_fuzz) echo -len_control=0 -use_cmp=0 -reload=0 ;;
  esac
}

# How long a target runs: seconds, or for viewer_fuzz on a fixed seed a
# count of runs (see above).
bound_args() {
  if [ "$1" = viewer_fuzz ] && [ -n "${FUZZ_SEED:-}" ]; then
    echo -runs=$((seconds * 20)) -max_total_time=$((seconds * 3))
  else
    echo -max_total_time="$seconds"
  fi
}

seed_args=()
if [ -n "${FUZZ_SEED:-}" ]; then seed_args=(-seed="$FUZZ_SEED"); fi

# Absolute: viewer_fuzz runs in its folder of sets, and an input that stops
# it is written from there.
crashes=$PWD/build-fuzz/crashes
mkdir -p "$crashes"
failed=()
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  log=build-fuzz/$target.log
  echo "fuzz: $target, $(bound_args "$target")${FUZZ_SEED:+, seed $FUZZ_SEED}"
  if ! build-fuzz/fuzz/"$target" "${seed_args[@]}" $(bound_args "$target") -timeout=20 -rss_limit_mb=3072 \
      -max_len="$(max_len "$target")" $(extra_args "$target") -artifact_prefix="$crashes/$target-" \
      -print_final_stats=1 "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz: $target FAILED; the end of $log:"
    tail -n 40 "$log"
    for input in "$crashes/$target"-*; do
      [ -e "$input" ] && echo "fuzz: replay with: build-fuzz/fuzz/$target $input"
    done
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' '
    echo
  fi
done

passed=$(( ${#targets[@]} - ${#failed[@]} ))
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  echo "fuzz: ${passed} passed, ${#failed[@]} failed"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"
echo "fuzz: ${passed} passed, 0 failed"
