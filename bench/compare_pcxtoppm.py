#!/usr/bin/env python3
"""Whole-process timing: slabrix converting a picture (headless) against
netpbm's pcxtoppm merely decoding the same picture, in paired runs.

    bench/compare_pcxtoppm.py BUILD_DIR [RUNS]

Both commands are started the same way (no shell, standard input from a
file, output to /dev/null); prints the median wall time of each per picture.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, cwd, stdin_path, env):
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=False)
        return time.perf_counter() - start


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 51
    slabrix = os.path.join(build, "converter", "slabrix")
    with tempfile.TemporaryDirectory() as work:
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
        name_file = os.path.join(work, "name.txt")
        with open(name_file, "w") as f:
            f.write("Timing\n")
        env = dict(os.environ, DOSPC_HEADLESS="1")
        for picture in ("SAMPLE", "RANDOM"):
            ours, theirs = [], []
            for _ in range(runs):
                for leftover in os.listdir(work):
                    if leftover.endswith(".TIS"):
                        os.remove(os.path.join(work, leftover))
                ours.append(timed([slabrix, picture], work, name_file, env))
                theirs.append(timed(["pcxtoppm", picture + ".PCX"], work, name_file, env))
            print(f"{picture:7} slabrix {statistics.median(ours) * 1000:.2f} ms   "
                  f"pcxtoppm {statistics.median(theirs) * 1000:.2f} ms   "
                  f"(median of {runs} paired runs)")


if __name__ == "__main__":
    main()
