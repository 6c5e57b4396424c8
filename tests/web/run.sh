#!/usr/bin/env bash
# The web edition's browser tests: NATIVE_BUILD gives the native programs
# the page is compared with, WEB_BUILD the web preset's build (its web/
# folder is served, its npm/ folder holds the pinned Node packages that
# scripts/deps.sh --test installed).
#   tests/web/run.sh build build-web
set -euo pipefail
native=${1:?usage: tests/web/run.sh NATIVE_BUILD WEB_BUILD}
web=${2:?usage: tests/web/run.sh NATIVE_BUILD WEB_BUILD}
here=$(cd "$(dirname "$0")" && pwd)
NODE_PATH="$(cd "$web" && pwd)/npm/node_modules" exec node "$here/page_test.js" "$native" "$web/web"
