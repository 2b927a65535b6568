#!/usr/bin/env python3
"""Runs two programs that print the same report and fails, showing the
differing lines, unless both succeed and their outputs are equal.

  compare_reports.py PROGRAM_A PROGRAM_B

Both run under the emulator that ZORIVEL_EMULATOR names, if any.
"""
import difflib
import os
import shlex
import subprocess
import sys


def report(program):
    emulator = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
    run = subprocess.run([*emulator, program], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        sys.exit(f"{program} failed with status {run.returncode}:\n{run.stderr}")
    return run.stdout.splitlines()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    a, b = sys.argv[1:]
    left, right = report(a), report(b)
    if not left:
        sys.exit(f"{a} printed no report")
    diff = list(difflib.unified_diff(left, right, a, b, lineterm=""))
    if diff:
        print(*diff, sep="\n", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
