#!/usr/bin/env bash
# `cmake --install` of the build folder into a scratch prefix, then the
# installed programs run from there (installed_programs.sh).
# Usage: install_prefix.sh BUILD_DIR MAKE_SAMPLE_PCX X11_PIXEL
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$(dirname "$0")/installed_programs.sh" "$prefix" "$2" "$3"
