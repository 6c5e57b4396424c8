#!/usr/bin/env bash
# Instruction counts (valgrind's callgrind, the same on a busy machine as on
# a quiet one) of whole runs, one line each: "name instructions".
#
#   bench/instructions.sh BUILD_DIR
#
# The runs: slabrix and netpbm's pcxtoppm on the sample picture and on
# 640 x 480 pixels of 16 colours at random; tilvane started headless over a
# folder of one set and ended with Esc in its first dialog, without and with
# a screenshot of that dialog (the difference is the screenshot's cost), and
# what share of the first run goes to fillpoly.
set -euo pipefail
build=$(cd "${1:?usage: bench/instructions.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in valgrind callgrind_annotate pcxtoppm ppmtopcx; do
  command -v "$tool" >/dev/null || { echo "instructions: $tool is missing (scripts/deps.sh)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export DOSPC_HEADLESS=1

"$build/examples/make_sample_pcx" SAMPLE.PCX
python3 - <<'EOF'
import random
random.seed(7)
colours = [bytes((i * 16 + 3, 255 - i * 16, (i * 37) % 256)) for i in range(16)]
with open("random.ppm", "wb") as f:
    f.write(b"P6\n640 480\n255\n" + b"".join(random.choice(colours) for _ in range(640 * 480)))
EOF
ppmtopcx random.ppm >RANDOM.PCX 2>/dev/null

# Instructions of one run of "$@", its output thrown away.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" </dev/null >/dev/null 2>"$work/cg.log"
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg.log"
}

for picture in SAMPLE RANDOM; do
  rm -f V*.TIS
  echo "slabrix_$picture $(count "$build/converter/slabrix" $picture)"
  echo "pcxtoppm_$picture $(count pcxtoppm $picture.PCX)"
done

mkdir viewer
rm -f V*.TIS
"$build/converter/slabrix" SAMPLE </dev/null >/dev/null
mv V01.TIS viewer/sample.tis
printf 'key Esc\n' >esc.txt
printf 'screenshot dialog.png\nkey Esc\n' >shot.txt
cd viewer
echo "tilvane_esc $(DOSPC_SCRIPT=$work/esc.txt count "$build/viewer/tilvane")"
fill=$(callgrind_annotate --inclusive=yes "$work/cg.out" 2>/dev/null |
  awk '/dospc::fillpoly\(/ && !seen { gsub(/,/, "", $1); print $1; seen = 1 }')
echo "tilvane_esc_fillpoly ${fill:-0}"
echo "tilvane_screenshot $(DOSPC_SCRIPT=$work/shot.txt count "$build/viewer/tilvane")"
