#!/usr/bin/env bash
# The main job: builds everything, draws the emulated PC's demo screen and the
# sample picture, converts the picture into a tile set in demo/ without a
# window, and keeps a screenshot of the converter's last screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

mkdir -p demo
cd demo
../build/examples/graphics_demo graphics-demo.png
../build/examples/make_sample_pcx SAMPLE.PCX
rm -f V01.TIS
echo "Sample tiles" | DOSPC_HEADLESS=1 DOSPC_SCREENSHOT=slabrix-last-screen.png \
  ../build/converter/slabrix SAMPLE
echo "Written: demo/graphics-demo.png, demo/SAMPLE.PCX, demo/V01.TIS, demo/slabrix-last-screen.png"
