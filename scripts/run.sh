#!/usr/bin/env bash
# The main job: builds the three programs and the demo tools (no tests, in
# build-run/ of their own), draws the emulated PC's demo screen and the
# sample picture, converts the picture into a tile set in demo/ without a
# window, and opens the viewer on it: in a window when the display answers,
# else headless through a short script that keeps a screenshot of the title
# with the file selector, the tile sheet and a magnified tile.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset run >/dev/null
cmake --build --preset run

mkdir -p demo
cd demo
../build-run/examples/graphics_demo graphics-demo.png
../build-run/examples/make_sample_pcx SAMPLE.PCX
rm -f V01.TIS
echo "Sample tiles" | DOSPC_HEADLESS=1 DOSPC_SCREENSHOT=slabrix-last-screen.png \
  ../build-run/converter/slabrix SAMPLE
echo "Written: demo/graphics-demo.png, demo/SAMPLE.PCX, demo/V01.TIS, demo/slabrix-last-screen.png"

# The demo set back into a picture; tisexport never overwrites, so the last
# run's picture goes first.
rm -f V01.png
../build-run/export/tisexport V01.TIS V01.png
echo "Written: demo/V01.png"

# The viewer finds its mouse pointer in the folder it runs in.
cp ../build-run/viewer/Larrow.CUR .
# A display named but not there (an ssh session's stale DISPLAY, a server
# gone) gets the headless demo too, asked as the viewer itself asks.
if ../build-run/examples/display_answers; then
  echo "tilvane: pick the set, click tiles, right button back, Esc to quit."
  ../build-run/viewer/tilvane
else
  echo "No display answers: the viewer runs headless."
  cat > tilvane-demo.txt <<'END'
# The title with the selector; a click on the set's row; the sheet; tile 5
# magnified; back to the sheet, back to the selector, and out.
wait 500
screenshot tilvane-title.png
click 150 215
wait 500
screenshot tilvane-sheet.png
click 320 30
wait 500
screenshot tilvane-magnified.png
click 5 5
wait 300
click 600 30 right
wait 300
key Esc
END
  DOSPC_HEADLESS=1 DOSPC_SCRIPT=tilvane-demo.txt ../build-run/viewer/tilvane
  echo "Written: demo/tilvane-title.png, demo/tilvane-sheet.png, demo/tilvane-magnified.png"
fi
