#!/usr/bin/env bash
# Refreshes the table at the top of docs/PERFORMANCE.md (between the
# perf-table markers; every other section of the file stays as it is).
#
#   bench/perf_table.sh            optimised build in build/ (cmake --preset default)
#   PERF_BUILD=build-perf bench/perf_table.sh   another build folder, same settings
#   PERF_RUNS=30 PERF_ROUNDS=3     runs per command in a round, rounds (the defaults)
#   PERF_PAIRS=100                 slabrix / pcxtoppm pairs a round (the default)
#
# Whole-process figures come from hyperfine and GNU time (/usr/bin/time -v);
# in-process ones from the project's Google Benchmark programs. Every figure
# is the median over the rounds of each round's median; in each round the
# compared commands run one after the other, so they share the machine's
# state of the moment. Run it on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${PERF_BUILD:-build}
runs=${PERF_RUNS:-30}
rounds=${PERF_ROUNDS:-3}
pairs=${PERF_PAIRS:-100}
doc=docs/PERFORMANCE.md

for tool in hyperfine /usr/bin/time pcxtoppm ppmtopcx /usr/bin/convert Xvfb valgrind python3; do
  command -v "$tool" >/dev/null || { echo "perf_table: $tool is missing (scripts/deps.sh)"; exit 1; }
done

if [ "$build" = build ]; then
  cmake --preset default >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTILEKIT_LTO=ON -DTILEKIT_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target slabrix tilvane make_sample_pcx areas_bench filesel_bench \
  idle_bench -- -j2 >/dev/null
build=$(cd "$build" && pwd)
slabrix=$build/converter/slabrix
tilvane=$build/viewer/tilvane

# Set here rather than through env(1), which would add a program start to every run.
export DOSPC_HEADLESS=1

work=$(mktemp -d)
source "$root/tests/support/x11.sh"
x11_on_exit 'rm -rf "$work"'
cd "$work"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- The pictures: the sample, and 640 x 480 pixels of 16 colours at random.
"$build/examples/make_sample_pcx" SAMPLE.PCX
awk 'BEGIN {
  srand(7); print "P3\n640 480\n255"
  for (i = 0; i < 640 * 480; i++) { c = int(rand() * 16); print (c * 16 + 3), (255 - c * 16), ((c * 37) % 256) }
}' >random.ppm
ppmtopcx random.ppm >RANDOM.PCX 2>/dev/null

median() {
  sort -g | awk '{ v[NR] = $1 }
    END { if (NR == 0) print "n/a"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ms() { awk '{ printf "%.2f ms", $1 * 1000 }'; }

# hyperfine over named commands for $rounds rounds; prints "name median_seconds" per command.
compare() {
  local out=$1
  shift
  : >"$out.all"
  for round in $(seq "$rounds"); do
    # No shell (-N): a run of a few milliseconds is measured without one.
    # Standard input is empty, so slabrix reads an empty set name.
    hyperfine -N --style none --warmup 3 --runs "$runs" \
      --prepare 'find . -maxdepth 1 -name V*.TIS -delete' \
      --export-csv "$out.$round.csv" "$@" >/dev/null 2>&1
    tail -n +2 "$out.$round.csv" | awk -F, '{ print $1, $4 }' >>"$out.all"
  done
  for name in $(awk '{ print $1 }' "$out.all" | sort -u); do
    echo "$name $(awk -v n="$name" '$1 == n { print $2 }' "$out.all" | median)"
  done >"$out"
}

# Peak resident memory of one run, kB.
peak_kb() {
  rm -f V*.TIS
  /usr/bin/time -v sh -c "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }

for picture in SAMPLE RANDOM; do
  compare "$picture.times" \
    -n slabrix "$slabrix $picture" \
    -n pcxtoppm "pcxtoppm $picture.PCX" \
    -n imagemagick "/usr/bin/convert $picture.PCX ppm:-"
  label=$([ $picture = SAMPLE ] && echo "sample picture" || echo "random pixels")
  t() { awk -v n="$1" '$1 == n { print $2 }' "$picture.times" | ms; }
  row "slabrix: whole conversion of the $label (start, decode onto the screen, 44 tiles cut and written)" \
    "\`DOSPC_HEADLESS=1 slabrix $picture < /dev/null\`" "$(t slabrix)" \
    "$(peak_kb "$slabrix $picture </dev/null") kB peak"
  row "netpbm decoding the same picture" "\`pcxtoppm $picture.PCX > /dev/null\`" "$(t pcxtoppm)" \
    "$(peak_kb "pcxtoppm $picture.PCX") kB peak"
  row "ImageMagick decoding the same picture" "\`convert $picture.PCX ppm:- > /dev/null\`" \
    "$(t imagemagick)" "$(peak_kb "/usr/bin/convert $picture.PCX ppm:-") kB peak"
done

# ---- The viewer: start, title screen, the dialog over a folder of one set, Esc.
mkdir viewer
"$slabrix" SAMPLE </dev/null >/dev/null
mv V01.TIS viewer/sample.tis  # a name the runs' clean-up of V*.TIS leaves alone
printf 'key Esc\n' >esc.txt
(cd viewer && export DOSPC_SCRIPT=$work/esc.txt && compare ../viewer.times -n tilvane "$tilvane")
row "tilvane: start-up to the title screen with its file dialog drawn, then Esc" \
  "\`DOSPC_HEADLESS=1 DOSPC_SCRIPT=esc.txt tilvane\`" \
  "$(awk '{ print $2 }' viewer.times | ms)" \
  "$(cd viewer && export DOSPC_SCRIPT=$work/esc.txt && peak_kb "$tilvane") kB peak"

# ---- slabrix against pcxtoppm in pairs (A B A B ...): the median ratio of
# each round, then the median over the rounds (bench/compare_pcxtoppm.py).
python3 "$root/bench/compare_pcxtoppm.py" "$build" "$pairs" "$rounds" >paired.out
for picture in SAMPLE RANDOM; do
  label=$([ $picture = SAMPLE ] && echo "sample picture" || echo "random pixels")
  read -r _ _ wall wall_spread _ cpu cpu_spread _ faults_a faults_b \
    < <(grep "^$picture ratio-wall" paired.out)
  row "slabrix / pcxtoppm, $label, paired runs: wall time" \
    "\`bench/compare_pcxtoppm.py BUILD $pairs $rounds\`" "${wall}×" \
    "rounds ${wall_spread}; minor page faults $faults_a against $faults_b"
  row "slabrix / pcxtoppm, $label, paired runs: CPU time (user + system)" \
    "the same runs" "${cpu}×" "rounds ${cpu_spread}"
done

# ---- Instruction counts (callgrind): the same on a busy machine.
"$root/bench/instructions.sh" "$build" >instructions.out
n() { awk -v n="$1" '$1 == n { print $2 }' instructions.out; }
mi() { awk -v v="$1" 'BEGIN { printf "%.2f M", v / 1e6 }'; }
for picture in SAMPLE RANDOM; do
  label=$([ $picture = SAMPLE ] && echo "sample picture" || echo "random pixels")
  row "slabrix instructions, $label" "\`bench/instructions.sh BUILD\`" \
    "$(mi "$(n slabrix_$picture)")" \
    "pcxtoppm $(mi "$(n pcxtoppm_$picture)"); ratio $(awk -v a="$(n slabrix_$picture)" \
      -v b="$(n pcxtoppm_$picture)" 'BEGIN { printf "%.2f", a / b }')"
done
row "tilvane instructions: start-up, title screen, file dialog, Esc" "the same script" \
  "$(mi "$(n tilvane_esc)")" "of which fillpoly $(mi "$(n tilvane_esc_fillpoly)")"
row "screenshot instructions: one PNG of the file dialog" "the same script" \
  "$(mi $(($(n tilvane_screenshot) - $(n tilvane_esc))))" \
  "the same run with a \`screenshot\` action, less the run without"

# ---- In-process: Google Benchmark medians over the rounds.
gbench() {
  "$1" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
    --benchmark_filter="$2" --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { gsub(/"/, "", $1); print $1, $3, $5 }'
}
# (The file selector's ratio benchmark has counters the CSV report cannot take.)
gbench "$build/bench/filesel_bench" '^BM_(ScanAndSetNames|SortByName|SortByDateTime)$' >filesel.times
gbench "$build/bench/areas_bench" . >areas.times
g() { awk -v n="$2" 'index($1, n) == 1 { printf "%.3g %s", $2, $3 }' "$1"; }
row "file selector: scan of 500 sets with their names" "\`filesel_bench\` BM_ScanAndSetNames" \
  "$(g filesel.times BM_ScanAndSetNames)" "Google Benchmark, median of $rounds"
row "file selector: sort of 500 entries by name" "\`filesel_bench\` BM_SortByName" \
  "$(g filesel.times BM_SortByName)" "Google Benchmark, median of $rounds"
row "file selector: sort of 500 entries by date and time" "\`filesel_bench\` BM_SortByDateTime" \
  "$(g filesel.times BM_SortByDateTime)" "Google Benchmark, median of $rounds"
row "saved areas: full screen saved and restored, expanded memory" \
  "\`areas_bench\` BM_SaveRestoreFullScreen/1" "$(g areas.times BM_SaveRestoreFullScreen/1)" \
  "Google Benchmark, median of $rounds"
row "saved areas: full screen saved and restored, far memory" \
  "\`areas_bench\` BM_SaveRestoreFullScreen/0" "$(g areas.times BM_SaveRestoreFullScreen/0)" \
  "Google Benchmark, median of $rounds"

# ---- Idle in a real window (Xvfb): CPU share over 10 s of polling, key latency.
: >idle.cpu
: >idle.keys
for round in $(seq "$rounds"); do
  # A real window (not headless), on an X server of its own.
  x11_start
  env -u DOSPC_HEADLESS "$build/bench/idle_bench" 10 20 >idle.out 2>&1 || true
  kill "$X11_SERVER"
  wait "$X11_SERVER" 2>/dev/null || true
  sed -n 's/.*CPU: \([0-9.]*\) %.*/\1/p' idle.out >>idle.cpu
  sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' idle.out >>idle.keys
done
[ -s idle.cpu ] || { echo "perf_table: idle_bench gave no figure:"; cat idle.out; } >&2
row "idle window: CPU share of one core while polling with nothing happening" \
  "\`xvfb-run -a idle_bench 10 20\`" "$(median <idle.cpu) %" \
  "key latency median $(median <idle.keys) ms"

# ---- The table into the document.
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
. /etc/os-release
{
  echo "<!-- perf-table:begin (made by bench/perf_table.sh; edit the script, not the table) -->"
  echo "Measured $(date -u +%Y-%m-%d) on $PRETTY_NAME, Linux $(uname -r), $(nproc) cores of"
  echo "$cpu, $(free -g | awk '/^Mem:/ { print $2 }') GiB; build \`$(basename "$build")\`"
  echo "(RelWithDebInfo, link-time optimisation). Rounds: $rounds; whole-process"
  echo "commands $runs runs each per round after 3 warm-up runs, started without a shell,"
  echo "standard input empty, output discarded. Load average before the runs: $load_before;"
  echo "after: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine shows in the figures)."
  echo
  echo "| what | command | median | also |"
  echo "|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo "<!-- perf-table:end -->"
} >table.md

cd "$root"
if grep -q '<!-- perf-table:begin' "$doc"; then
  awk -v table="$work/table.md" '
    /<!-- perf-table:begin/ { while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- perf-table:end -->/ { skip = 0; next }
    !skip { print }' "$doc" >"$work/doc.md"
else
  { head -n 1 "$doc"; echo; cat "$work/table.md"; tail -n +2 "$doc"; } >"$work/doc.md"
fi
cp "$work/doc.md" "$doc"
echo "perf_table: $doc refreshed"
cat "$work/table.md"
