#!/usr/bin/env python3
# Runs one program and prints its wall time and CPU time (user and system, all its threads) in
# seconds, to the microsecond: wall time from just before the program starts to just after it ends,
# CPU time from the kernel's accounting of the finished child (getrusage), not the clock ticks that
# the shell's `times` counts.
#
# usage: time_run.py OUT COMMAND [ARGS...]   standard output goes to OUT, standard error nowhere; the
# program's exit status is not checked (a benchmark may time a run that ends in an error on purpose).
import resource
import subprocess
import sys
import time

out_path, command = sys.argv[1], sys.argv[2:]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(out_path, 'wb') as out:
    start = time.perf_counter_ns()
    subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL, check=False)
    end = time.perf_counter_ns()
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print(f'{(end - start) / 1e9:.6f} {cpu:.6f}')
