#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quiet and quick when
# everything is already there.
#   scripts/deps.sh          what the main job (scripts/run.sh) builds and runs with
#   scripts/deps.sh --test   that, and what the test command (scripts/test.sh) needs
set -euo pipefail

# The main job: compilers, CMake, the libraries' headers (SDL2 and libpng are
# opened at run time, but built against), the font packages the fonts are
# generated from.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libx11-dev
  hershey-fonts-data console-setup-linux
)
# The test command: clang and the sanitizers' run-time, GoogleTest and Google
# Benchmark, netpbm's encoders, an X server with a window manager and tools
# to drive it, strace to hold a window's write, timing tools, and the
# checkers of the package, the desktop files and the man pages.
test_packages=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  netpbm xvfb xauth xdotool x11-utils openbox strace
  hyperfine time imagemagick
  dpkg-dev fakeroot file lintian desktop-file-utils shared-mime-info libglib2.0-bin mandoc
)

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
