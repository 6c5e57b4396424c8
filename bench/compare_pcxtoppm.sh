#!/usr/bin/env bash
# Whole-process timing: slabrix converting a picture (headless) against
# netpbm's pcxtoppm merely decoding the same picture, in paired runs.
#   bench/compare_pcxtoppm.sh BUILD_DIR [RUNS]
# Prints the median wall time of each, per picture, in milliseconds.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-31}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/examples/make_sample_pcx" "$work/SAMPLE.PCX"
# Random pixels in 16 colours, encoded by netpbm itself.
python3 - "$work/random.ppm" <<'PY'
import random, sys
random.seed(7)
colours = [bytes((i * 16 + 3, 255 - i * 16, (i * 37) % 256)) for i in range(16)]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n640 480\n255\n")
    f.write(b"".join(random.choice(colours) for _ in range(640 * 480)))
PY
ppmtopcx "$work/random.ppm" > "$work/RANDOM.PCX" 2>/dev/null

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m/1e6}'; }

for picture in SAMPLE RANDOM; do
  : > "$work/slabrix.times"
  : > "$work/pcxtoppm.times"
  for ((i = 0; i < runs; i++)); do
    rm -f "$work"/V*.TIS
    t0=$(now_ns)
    (cd "$work" && echo "Timing" | DOSPC_HEADLESS=1 "$build/converter/slabrix" "$picture" > /dev/null)
    t1=$(now_ns)
    pcxtoppm "$work/$picture.PCX" > /dev/null 2>&1
    t2=$(now_ns)
    echo $((t1 - t0)) >> "$work/slabrix.times"
    echo $((t2 - t1)) >> "$work/pcxtoppm.times"
  done
  printf '%-7s slabrix %s ms   pcxtoppm %s ms   (median of %d paired runs)\n' "$picture" \
    "$(median < "$work/slabrix.times")" "$(median < "$work/pcxtoppm.times")" "$runs"
done
