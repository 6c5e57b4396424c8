#!/usr/bin/env bash
# Builds everything and runs every test, the web edition's in chromium; then builds the whole suite again
# with clang's AddressSanitizer and UndefinedBehaviorSanitizer (every report
# stops the run) and runs it once more; last, a short run of every fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's wall time, for the record of where the command spends it.
stage() { echo "test.sh: $1 done at ${SECONDS} s"; }
scripts/deps.sh --test
stage "packages"
cmake --preset default >/dev/null
cmake --build --preset default
stage "default build"
ctest --preset default
stage "default tests"
# The web edition, its generators taken from the default build, in chromium.
cmake --preset web -DTILEKIT_HOST_TOOLS="$PWD/build" >/dev/null
cmake --build --preset web
tests/web/run.sh build build-web
stage "web build and browser tests"
cmake --preset asan >/dev/null
cmake --build --preset asan
stage "sanitizer build"
ctest --preset asan
stage "sanitizer tests"
# Last, a short run of every fuzz target from its seeds, on a fixed road.
FUZZ_SEED=1 scripts/fuzz.sh 30
stage "fuzz build and runs"
