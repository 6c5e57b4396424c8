#!/usr/bin/env python3
"""Whole-process timing: slabrix converting a picture (headless) against
netpbm's pcxtoppm merely decoding the same picture, in paired runs.

    bench/compare_pcxtoppm.py BUILD_DIR [PAIRS] [ROUNDS]

For each picture (the sample picture and 640 x 480 pixels of 16 colours at
random, encoded by netpbm's ppmtopcx) the two commands run in turn, slabrix
then pcxtoppm, PAIRS times a round (default 100), ROUNDS rounds (default 3).
Both are started the same way (posix_spawn, no shell, standard input from a
file, output to /dev/null). Wall time is taken around the start and the
reaping of each run, CPU time (user + system) and minor page faults from the
kernel's accounting of the reaped child. Each pair gives a ratio
slabrix / pcxtoppm; a round reports the median of its ratios, so that a
machine whose speed drifts compares like with like.

Prints one line per picture and round, then one summary line per picture:
    PICTURE ratio-wall MEDIAN MIN..MAX ratio-cpu MEDIAN MIN..MAX faults A B
(MEDIAN of the round medians, MIN..MAX their spread; faults: median minor
page faults of one run of each).
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile

from paired_timing import paired_rounds, spread


def make_pictures(build, work):
    subprocess.run([os.path.join(build, "examples", "make_sample_pcx"),
                    os.path.join(work, "SAMPLE.PCX")], check=True)
    random.seed(7)
    colours = [bytes((i * 16 + 3, 255 - i * 16, (i * 37) % 256)) for i in range(16)]
    with open(os.path.join(work, "random.ppm"), "wb") as f:
        f.write(b"P6\n640 480\n255\n")
        f.write(b"".join(random.choice(colours) for _ in range(640 * 480)))
    with open(os.path.join(work, "RANDOM.PCX"), "wb") as out:
        subprocess.run(["ppmtopcx", os.path.join(work, "random.ppm")], stdout=out,
                       stderr=subprocess.DEVNULL, check=True)


def main():
    build = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    slabrix = os.path.join(build, "converter", "slabrix")
    os.environ["DOSPC_HEADLESS"] = "1"
    with tempfile.TemporaryDirectory() as work:
        make_pictures(build, work)
        name_file = os.path.join(work, "name.txt")
        with open(name_file, "w") as f:
            f.write("Timing\n")

        def remove_sets():
            for leftover in os.listdir(work):
                if leftover.endswith(".TIS"):
                    os.remove(os.path.join(work, leftover))

        for picture in ("SAMPLE", "RANDOM"):
            wall_ratios, cpu_ratios, faults_a, faults_b = paired_rounds(
                picture, ("slabrix", "pcxtoppm"),
                ([slabrix, picture], ["pcxtoppm", picture + ".PCX"]), work, pairs, rounds,
                before_run=remove_sets, stdin_path=name_file)
            print(f"{picture} ratio-wall {spread(wall_ratios)} ratio-cpu {spread(cpu_ratios)}"
                  f" faults {statistics.median(faults_a):.0f} {statistics.median(faults_b):.0f}",
                  flush=True)


if __name__ == "__main__":
    main()
