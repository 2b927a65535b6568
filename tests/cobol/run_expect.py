#!/usr/bin/env python3
"""Runs a program and checks how it ended: its exit status, its standard
output line for line, and texts that its standard error must or must not
contain.

  run_expect.py [--exit N] [--stdout-line TEXT]... [--stdout-times N]
                [--stderr-has TEXT]... [--stderr-lacks TEXT]... -- PROGRAM [ARG]...
  run_expect.py --skip REASON [--skip-under-ci]

Standard output must consist of exactly the --stdout-line lines, the whole
list repeated --stdout-times times (default once); with no --stdout-line it
must be empty. Standard error must contain every --stderr-has text and
none of the --stderr-lacks texts. --skip prints REASON and exits 77, the
suite's skip status; under CI=true a test that cannot run is a failure
instead (exit 1), unless --skip-under-ci says that it cannot run on this
kind of system at all.
PROGRAM runs under the emulator that ZORIVEL_EMULATOR names, if any.
"""
import argparse
import os
import shlex
import subprocess
import sys

SKIP = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("--stdout-line", action="append", default=[])
    parser.add_argument("--stdout-times", type=int, default=1)
    parser.add_argument("--stderr-has", action="append", default=[])
    parser.add_argument("--stderr-lacks", action="append", default=[])
    parser.add_argument("--skip")
    parser.add_argument("--skip-under-ci", action="store_true")
    parser.add_argument("command", nargs="*")
    args = parser.parse_args()

    if args.skip is not None:
        if os.environ.get("CI") == "true" and not args.skip_under_ci:
            print(f"cannot run under CI=true: {args.skip}", file=sys.stderr)
            return 1
        print(f"skipped: {args.skip}")
        return SKIP
    if not args.command:
        parser.error("no program to run")

    emulator = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
    run = subprocess.run([*emulator, *args.command], capture_output=True, timeout=60)
    stdout = run.stdout.decode("ascii", "backslashreplace")
    stderr = run.stderr.decode("ascii", "backslashreplace")
    expected = args.stdout_line * args.stdout_times

    faults = []
    if run.returncode != args.exit:
        faults.append(f"exit status {run.returncode}, expected {args.exit}")
    if stdout.splitlines() != expected or (expected and not stdout.endswith("\n")):
        faults.append("standard output differs:\n  got:      "
                      + "\n            ".join(repr(l) for l in stdout.splitlines(True))
                      + "\n  expected: "
                      + "\n            ".join(repr(l + "\n") for l in expected))
    for text in args.stderr_has:
        if text not in stderr:
            faults.append(f"standard error lacks {text!r}")
    for text in args.stderr_lacks:
        if text in stderr:
            faults.append(f"standard error has {text!r}")

    if faults:
        print(f"{' '.join(args.command)}:", *faults, sep="\n", file=sys.stderr)
        print(f"standard error was:\n{stderr}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
