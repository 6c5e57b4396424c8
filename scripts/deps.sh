#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quiet and quick when
# everything is already there.
#   scripts/deps.sh          what the main job (scripts/run.sh) builds and runs with
#   scripts/deps.sh --test   that, and what the test command (scripts/test.sh) needs
set -euo pipefail

# The main job: compilers, CMake, the libraries' headers (SDL2 and libpng are
# opened at run time, but built against), the font packages the fonts are
# generated from, and what the README has a user run after it: `file` for
# cpack's Debian package, update-mime-database and update-desktop-database.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libx11-dev
  hershey-fonts-data console-setup-linux
  file shared-mime-info desktop-file-utils
)
# The test command: clang and the sanitizers' run-time, GoogleTest and Google
# Benchmark, netpbm's encoders, Pillow (PNGs of every kind from an encoder
# not ours, for tisimport's tests), an X server with a window manager and
# tools to drive it, a Wayland compositor (weston, with its screenshot
# client), timing tools, strace (which sends the converter a signal inside
# a write of its set, and holds a window's write), the checkers of the package, the desktop files and
# the man pages, and tumbler with a session bus to ask it for a thumbnail;
# emscripten for the web edition, and chromium with Node to test it in.
test_packages=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  netpbm python3-pil xvfb xauth xdotool x11-utils openbox weston
  hyperfine time imagemagick strace
  dpkg-dev fakeroot lintian libglib2.0-bin mandoc
  tumbler dbus-daemon
  emscripten chromium nodejs
)
# Debian's npm, unless an npm is there already (one installed beside
# Debian's would conflict with it).
command -v npm >/dev/null || test_packages+=(npm)

case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/deps.sh [--test]" >&2; exit 8 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser tests' Node packages, exactly as the lock file pins them, in
# the web build's folder (never in the source tree); the browser is
# Debian's, so none is downloaded.
if [ "${1:-}" = "--test" ]; then
  cd "$(dirname "$0")/.."
  npm_dir=build-web/npm
  if ! cmp -s tests/web/package-lock.json "$npm_dir/package-lock.json" 2>/dev/null ||
     [ ! -d "$npm_dir/node_modules" ]; then
    mkdir -p "$npm_dir"
    cp tests/web/package.json tests/web/package-lock.json "$npm_dir/"
    (cd "$npm_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
  fi
fi
