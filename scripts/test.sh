#!/usr/bin/env bash
# Builds everything and runs every test; then builds the whole suite again
# with clang's AddressSanitizer and UndefinedBehaviorSanitizer (every report
# stops the run) and runs it once more; last, a short run of every fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan
# Last, a short run of every fuzz target from its seeds, on a fixed road.
FUZZ_SEED=1 scripts/fuzz.sh 30
