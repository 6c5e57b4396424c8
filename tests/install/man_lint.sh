#!/usr/bin/env bash
# The man pages as made for the build: mandoc's lint reports nothing.
set -euo pipefail
command -v mandoc >/dev/null || { echo "mandoc missing: skipped"; exit 77; }
out=$(mandoc -Tlint -W style "$@" 2>&1) || true
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
echo "man pages clean: $*"
