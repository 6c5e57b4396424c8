#!/usr/bin/env python3
"""Whole-process timing: tisimport making a set from the sample picture as a
PNG against netpbm's pngtopnm merely decoding the same PNG, in paired runs.

    bench/compare_pngtopnm.py BUILD_DIR [PAIRS] [ROUNDS]

The sample picture (make_sample_pcx) becomes a PNG through netpbm
(pcxtoppm | pnmtopng), as an editor would save it; a second picture, 640 x
480 pixels of 300 colours at random in the tiles, is reduced to 16 colours
on the way. For each picture the two commands run in turn, tisimport then
pngtopnm, PAIRS times a round (default 100), ROUNDS rounds (default 3), both
started the same way (posix_spawn, no shell, output to /dev/null); the set
tisimport wrote is removed between pairs, outside the timing. Wall time is
taken around the start and the reaping of each run, CPU time (user +
system) from the kernel's accounting of the reaped child. Each pair gives a
ratio tisimport / pngtopnm; a round reports the median of its ratios.

Prints one line per picture and round, then one summary line per picture:
    PICTURE ratio-wall MEDIAN MIN..MAX ratio-cpu MEDIAN MIN..MAX
"""
import os
import random
import subprocess
import sys
import tempfile

from paired_timing import paired_rounds, spread


def tile_at(x, y):
    corners = [(1 + 50 * i, top) for top in (1, 101, 201) for i in range(9)]
    corners += [(1 + 50 * i, 301) for i in range(4)] + [(251 + 50 * i, 301) for i in range(3)]
    corners += [(1 + 50 * i, 401) for i in range(4)] + [(251 + 50 * i, 401) for i in range(4)]
    corners += [(551, 1), (501, 1)]
    return any(l <= x < l + 44 and t <= y < t + 60 for l, t in corners)


def make_pictures(build, work):
    pcx = os.path.join(work, "SAMPLE.PCX")
    subprocess.run([os.path.join(build, "examples", "make_sample_pcx"), pcx], check=True)
    with open(os.path.join(work, "sample.png"), "wb") as out:
        subprocess.run(f"pcxtoppm {pcx} | pnmtopng", shell=True, stdout=out,
                       stderr=subprocess.DEVNULL, check=True)
    random.seed(300)
    shades = [bytes((i % 20 * 12, i // 20 * 16, 128 + i % 7 * 8)) for i in range(300)]
    rows = []
    for y in range(480):
        rows.append(b"".join(random.choice(shades) if tile_at(x, y) else shades[0]
                             for x in range(640)))
    ppm = os.path.join(work, "many.ppm")
    with open(ppm, "wb") as f:
        f.write(b"P6\n640 480\n255\n" + b"".join(rows))
    with open(os.path.join(work, "many.png"), "wb") as out:
        subprocess.run(["pnmtopng", ppm], stdout=out, stderr=subprocess.DEVNULL, check=True)


def main():
    build = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    tisimport = os.path.join(build, "import", "tisimport")
    with tempfile.TemporaryDirectory() as work:
        make_pictures(build, work)
        for picture in ("sample.png", "many.png"):
            out = os.path.join(work, "OUT.TIS")

            def remove_set():
                if os.path.exists(out):
                    os.remove(out)

            wall_ratios, cpu_ratios, _, _ = paired_rounds(
                picture, ("tisimport", "pngtopnm"),
                ([tisimport, picture, "OUT.TIS"], ["pngtopnm", picture]), work, pairs, rounds,
                before_run=remove_set, allowed_exits=(0, 1))
            print(f"{picture} ratio-wall {spread(wall_ratios)} ratio-cpu {spread(cpu_ratios)}",
                  flush=True)


if __name__ == "__main__":
    main()
