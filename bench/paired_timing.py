"""Paired whole-process timing shared by the compare_* benchmarks: two
commands run in turn, started the same way (posix_spawn, no shell, output to
/dev/null), so that a machine whose speed drifts compares like with like.

Wall time is taken around the start and the reaping of each run, CPU time
(user + system) and minor page faults from the kernel's accounting of the
reaped child. Each pair gives a ratio first / second; a round reports the
median of its ratios.
"""
import os
import statistics
import sys
import time


def run_once(argv, cwd, stdin_path=None, allowed_exits=None):
    """Wall seconds, CPU seconds and minor faults of one run. Standard input
    is stdin_path, else /dev/null; with allowed_exits, any other exit status
    ends the benchmark."""
    null = os.open(os.devnull, os.O_RDWR)
    stdin = os.open(stdin_path, os.O_RDONLY) if stdin_path else null
    old_cwd = os.getcwd()
    os.chdir(cwd)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                   (os.POSIX_SPAWN_DUP2, null, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.chdir(old_cwd)
        if stdin != null:
            os.close(stdin)
        os.close(null)
    if allowed_exits is not None and os.waitstatus_to_exitcode(status) not in allowed_exits:
        sys.exit(f"{argv} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt


def spread(values):
    return f"{statistics.median(values):.3f} {min(values):.3f}..{max(values):.3f}"


def paired_rounds(label, names, commands, cwd, pairs, rounds, before_run=lambda: None,
                  **run_options):
    """Times commands (first, second) named names in turn after one warm-up
    run of each (files and libraries in the cache); before_run tidies the
    folder before every run of the first, outside the timing. Prints a line a
    round; returns the round medians of the wall and CPU ratios and the minor
    faults of every timed run of each command."""
    first, second = commands
    for command in commands:
        before_run()
        run_once(command, cwd, **run_options)
    wall_ratios, cpu_ratios, faults_a, faults_b = [], [], [], []
    for round_number in range(1, rounds + 1):
        walls, cpus, a_walls, b_walls = [], [], [], []
        for _ in range(pairs):
            before_run()
            a = run_once(first, cwd, **run_options)
            b = run_once(second, cwd, **run_options)
            walls.append(a[0] / b[0])
            if b[1] > 0:
                cpus.append(a[1] / b[1])
            a_walls.append(a[0])
            b_walls.append(b[0])
            faults_a.append(a[2])
            faults_b.append(b[2])
        wall_ratios.append(statistics.median(walls))
        cpu_ratios.append(statistics.median(cpus) if cpus else float("nan"))
        print(f"{label} round {round_number}: {names[0]} "
              f"{statistics.median(a_walls) * 1000:.2f} ms  {names[1]} "
              f"{statistics.median(b_walls) * 1000:.2f} ms  ratio wall "
              f"{wall_ratios[-1]:.3f}  cpu {cpu_ratios[-1]:.3f}  ({pairs} pairs)", flush=True)
    return wall_ratios, cpu_ratios, faults_a, faults_b
