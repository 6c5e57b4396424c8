#!/usr/bin/env python3
"""What GoogleTest's precompiled header saves: each test file that uses it is
compiled twice, with the header and without, by the build's own command
(ccache off), and the compiler's CPU time (user + system) is taken from the
kernel's accounting of the finished compiler.

    bench/pch_compile.py BUILD_DIR [FILES]

BUILD_DIR is a configured and built folder (the header must exist: build
the gtest_pch target first); FILES (default all) takes that many test files,
spread over the list. Prints one line per file and the totals. CPU time, not
wall time, so that other work on the machine counts for little.
"""
import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile


def cpu_of(argv, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(argv, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, CCACHE_DISABLE="1"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def without_pch(argv):
    """The same command without the precompiled header's options."""
    out, skip = [], 0
    for i, arg in enumerate(argv):
        if skip:
            skip -= 1
            continue
        if arg == "-include" and "cmake_pch" in argv[i + 1]:  # GCC
            skip = 1
            continue
        if arg == "-Xclang" and i + 3 < len(argv) and argv[i + 1] in ("-include-pch", "-include") \
                and "cmake_pch" in argv[i + 3]:  # clang: -Xclang -include-pch -Xclang FILE
            skip = 3
            continue
        out.append(arg)
    return out


def compiler_command(entry, work):
    """The entry's compiler alone (no launcher such as ccache), output into `work`."""
    argv = shlex.split(entry["command"])
    while not os.path.basename(argv[0]).startswith(("c++", "g++", "clang", "gcc", "cc")):
        argv = argv[1:]
    at = argv.index("-o")
    argv[at + 1] = os.path.join(work, "out" + os.path.splitext(argv[at + 1])[1])
    return argv


def main():
    build = os.path.abspath(sys.argv[1])
    with open(os.path.join(build, "compile_commands.json")) as f:
        everything = json.load(f)
    # The header itself is built once, from a source of CMake's making.
    header = [e for e in everything if e["file"].endswith("cmake_pch.hxx.cxx")
              and "gtest_pch.dir" in e["file"]]
    entries = [e for e in everything if "cmake_pch" in e["command"] and "/tests/" in e["file"]
               and not e["file"].endswith(("gtest_pch.cpp", "cmake_pch.hxx.cxx"))]
    entries.sort(key=lambda e: e["file"])
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else len(entries)
    step = max(1, len(entries) // max(1, wanted))
    chosen = entries[::step][:wanted]
    with tempfile.TemporaryDirectory() as work:
        for e in header:
            argv = compiler_command(e, work)
            print(f"the header itself, once: {cpu_of(argv, e['directory']):.2f} s", flush=True)
        total_with = total_without = 0.0
        for e in chosen:
            argv = compiler_command(e, work)
            with_time = cpu_of(argv, e["directory"])
            without_time = cpu_of(without_pch(argv), e["directory"])
            total_with += with_time
            total_without += without_time
            print(f"{os.path.relpath(e['file'], os.path.dirname(build))}: "
                  f"with {with_time:.2f} s, without {without_time:.2f} s", flush=True)
        print(f"total over {len(chosen)} of {len(entries)} test files: with {total_with:.1f} s, "
              f"without {total_without:.1f} s CPU, saved {total_without - total_with:.1f} s "
              f"({(total_without - total_with) / len(chosen):.2f} s a file)")


if __name__ == "__main__":
    main()
