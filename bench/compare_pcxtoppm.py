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
import time


def run_once(argv, cwd, stdin_path):
    """Wall seconds, CPU seconds and minor faults of one run."""
    stdin = os.open(stdin_path, os.O_RDONLY)
    null = os.open(os.devnull, os.O_WRONLY)
    old_cwd = os.getcwd()
    os.chdir(cwd)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                   (os.POSIX_SPAWN_DUP2, null, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, _, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old_cwd)
        os.close(stdin)
        os.close(null)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt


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


def spread(values):
    return f"{statistics.median(values):.3f} {min(values):.3f}..{max(values):.3f}"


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
        for picture in ("SAMPLE", "RANDOM"):
            ours = [slabrix, picture]
            theirs = ["pcxtoppm", picture + ".PCX"]
            for command in (ours, theirs):  # warm-up: files and libraries in the cache
                run_once(command, work, name_file)
            wall_ratios, cpu_ratios, faults_a, faults_b = [], [], [], []
            for round_number in range(1, rounds + 1):
                walls, cpus = [], []
                a_walls, b_walls = [], []
                for _ in range(pairs):
                    for leftover in os.listdir(work):
                        if leftover.endswith(".TIS"):
                            os.remove(os.path.join(work, leftover))
                    a = run_once(ours, work, name_file)
                    b = run_once(theirs, work, name_file)
                    walls.append(a[0] / b[0])
                    cpus.append(a[1] / b[1] if b[1] > 0 else float("nan"))
                    a_walls.append(a[0])
                    b_walls.append(b[0])
                    faults_a.append(a[2])
                    faults_b.append(b[2])
                cpus = [c for c in cpus if c == c]
                wall_ratios.append(statistics.median(walls))
                cpu_ratios.append(statistics.median(cpus))
                print(f"{picture} round {round_number}: slabrix {statistics.median(a_walls) * 1000:.2f} ms"
                      f"  pcxtoppm {statistics.median(b_walls) * 1000:.2f} ms"
                      f"  ratio wall {wall_ratios[-1]:.3f}  cpu {cpu_ratios[-1]:.3f}"
                      f"  ({pairs} pairs)", flush=True)
            print(f"{picture} ratio-wall {spread(wall_ratios)} ratio-cpu {spread(cpu_ratios)}"
                  f" faults {statistics.median(faults_a):.0f} {statistics.median(faults_b):.0f}",
                  flush=True)


if __name__ == "__main__":
    main()
