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
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, cwd):
    """Wall seconds and CPU seconds of one run."""
    null = os.open(os.devnull, os.O_RDWR)
    old_cwd = os.getcwd()
    os.chdir(cwd)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                   (os.POSIX_SPAWN_DUP2, null, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old_cwd)
        os.close(null)
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{argv} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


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


def spread(values):
    return f"{statistics.median(values):.3f} {min(values):.3f}..{max(values):.3f}"


def main():
    build = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    tisimport = os.path.join(build, "import", "tisimport")
    with tempfile.TemporaryDirectory() as work:
        make_pictures(build, work)
        for picture in ("sample.png", "many.png"):
            ours = [tisimport, picture, "OUT.TIS"]
            theirs = ["pngtopnm", picture]
            out = os.path.join(work, "OUT.TIS")
            for command in (ours, theirs):  # warm-up: files and libraries in the cache
                if os.path.exists(out):
                    os.remove(out)
                run_once(command, work)
            wall_ratios, cpu_ratios = [], []
            for round_number in range(1, rounds + 1):
                walls, cpus, a_walls, b_walls = [], [], [], []
                for _ in range(pairs):
                    if os.path.exists(out):
                        os.remove(out)
                    a = run_once(ours, work)
                    b = run_once(theirs, work)
                    walls.append(a[0] / b[0])
                    if b[1] > 0:
                        cpus.append(a[1] / b[1])
                    a_walls.append(a[0])
                    b_walls.append(b[0])
                wall_ratios.append(statistics.median(walls))
                cpu_ratios.append(statistics.median(cpus) if cpus else float("nan"))
                print(f"{picture} round {round_number}: tisimport "
                      f"{statistics.median(a_walls) * 1000:.2f} ms  pngtopnm "
                      f"{statistics.median(b_walls) * 1000:.2f} ms  ratio wall "
                      f"{wall_ratios[-1]:.3f}  cpu {cpu_ratios[-1]:.3f}  ({pairs} pairs)",
                      flush=True)
            print(f"{picture} ratio-wall {spread(wall_ratios)} ratio-cpu {spread(cpu_ratios)}",
                  flush=True)


if __name__ == "__main__":
    main()
