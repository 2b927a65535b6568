#!/usr/bin/env python3
"""Smoke check of the lifecycle benchmark's programs (bench/lifecycle.sh):

    check_lifecycle.py <zorivel_lifecycle> <zorivel-inspect> <module dir>
                       <COBOL job dir> <empty program dir> <program that does nothing>

The module and the COBOL job must leave the expected 577 bytes in
COMMONMEMORY and print the expected line (the tests' oracle, named by
ZORIVEL_EXPECTED_IMAGE and ZORIVEL_EXPECTED_LINE in the environment), or the
comparison would not be of the same job; the driver must run with each of
the three libraries, with and without COB_PHYSICAL_CANCEL=1, and report its
times. Nothing here is timed.

The runtime may write lines of its own to standard error for every program
(Debian 13's libcob warns there about the libxml2 it was built against).
They are measured here, with a program that does nothing, and left out of
the driver's standard error once each; every other line must be the
driver's report.
"""
import os
import subprocess
import sys
import tempfile

LINE = os.environ["ZORIVEL_EXPECTED_LINE"]
CYCLES = 3


def run(command, **env):
    return subprocess.run(command, capture_output=True, text=True, check=False,
                          env=dict(os.environ, **env), timeout=30)


def without(lines, others):
    """lines, less one occurrence of each line of others."""
    lines = list(lines)
    for line in others:
        if line in lines:
            lines.remove(line)
    return lines


def main():
    driver, inspect, module_dir, job_dir, empty_dir, nothing = sys.argv[1:7]
    failures = []

    with open(os.environ["ZORIVEL_EXPECTED_IMAGE"], "rb") as f:
        expected = f.read()
    r = run([nothing])
    if r.returncode != 0 or r.stdout:
        failures.append(f"{nothing}: rc {r.returncode}, stdout {r.stdout[:200]!r}")
    runtime_lines = r.stderr.splitlines()

    with tempfile.TemporaryDirectory() as scratch:
        for name, folder in (("the module", module_dir), ("the COBOL job", job_dir)):
            # One new file for each run: a dump refuses a name that exists.
            dump = os.path.join(scratch, "area-" + name.replace(" ", "-"))
            r = run([inspect, "--module-dir", folder, "--dump", dump])
            if r.returncode != 0 or LINE not in r.stdout:
                failures.append(f"zorivel-inspect --module-dir {folder}: rc {r.returncode}, "
                                f"stdout {r.stdout[:200]!r}, stderr {r.stderr[:200]!r}")
                continue
            with open(dump, "rb") as f:
                image = f.read()
            if image != expected:
                at = next((i for i, (a, b) in enumerate(zip(image, expected)) if a != b),
                          min(len(image), len(expected)))
                failures.append(f"{name}'s area differs from the expected one from byte {at} on")

    for folder, lines in ((module_dir, CYCLES + 1), (job_dir, CYCLES + 1), (empty_dir, 0)):
        for physical in ("0", "1"):
            r = run([driver, str(CYCLES), "time"], COB_LIBRARY_PATH=folder,
                    COB_PHYSICAL_CANCEL=physical)
            shown = r.stdout.splitlines()
            reported = [l.split("=")[0] for l in without(r.stderr.splitlines(), runtime_lines)]
            if r.returncode != 0 or shown != [LINE] * lines or reported != ["first-call-ns", "cycle-ns"]:
                failures.append(f"{folder}, COB_PHYSICAL_CANCEL={physical}: rc {r.returncode}, "
                                f"{len(shown)} lines of {lines} expected, stderr {r.stderr[:300]!r}")

    for f in failures:
        print(f"check_lifecycle: FAIL {f}")
    if not failures:
        print("check_lifecycle: the module and the COBOL job leave the expected area; the driver runs with all three")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
