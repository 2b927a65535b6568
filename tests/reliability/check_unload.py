#!/usr/bin/env python3
"""Runs the CANCEL and CALL program for a few cycles with the dynamic
loader's file trace on, and checks that ZORIVEL.so was loaded (its
constructors run) and unloaded (its link map destroyed) once per cycle.

    check_unload.py <physical_cycles program> <cycles>

The environment must hold COB_PHYSICAL_CANCEL=1, COB_LIBRARY_PATH,
LD_LIBRARY_PATH and the expected summary line, ZORIVEL_EXPECTED_LINE, as the
CTest test sets them, and may name an emulator for the program in
ZORIVEL_EMULATOR.
"""
import os
import re
import shlex
import subprocess
import sys


def main() -> int:
    program, cycles = sys.argv[1], int(sys.argv[2])
    env = dict(os.environ, LD_DEBUG="files")
    emulator = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
    run = subprocess.run([*emulator, program, str(cycles)], env=env, capture_output=True, text=True,
                         timeout=60, check=False)
    if run.returncode != 0:
        sys.stderr.write(run.stderr[-4000:])
        print(f"check_unload: {program} ended with {run.returncode}")
        return 1
    trace = run.stderr.splitlines()
    loads = [l for l in trace if re.search(r"calling init: .*/ZORIVEL\.so$", l)]
    unloads = [l for l in trace if re.search(r"/ZORIVEL\.so \[0\];\s+destroying link map", l)]
    if len(loads) != cycles or len(unloads) != cycles:
        print(f"check_unload: {cycles} cycles loaded ZORIVEL.so {len(loads)} times and "
              f"unloaded it {len(unloads)} times; expected {cycles} of each")
        return 1
    lines = run.stdout.splitlines()
    if lines != [os.environ["ZORIVEL_EXPECTED_LINE"]] * cycles:
        print(f"check_unload: unexpected output {lines!r}")
        return 1
    print(f"check_unload: {cycles} loads and {cycles} unloads of ZORIVEL.so")
    return 0


if __name__ == "__main__":
    sys.exit(main())
