#!/usr/bin/env python3
"""A program of GnuCOBOL 4.0 calls the module with only 4.0's folder on
LD_LIBRARY_PATH. Which of the two refusals follows depends on what the
dynamic loader finds for the module's libcob.so.4, so the loader is asked
first (ldd, in this same environment) and the outcome for that case is
expected:

  - no libcob.so.4 anywhere: 4.0 is alone and the module cannot be loaded
    ("libcob.so.4: cannot open shared object file", then "entry point
    'ZORIVEL' not found");
  - a libcob.so.4 elsewhere on the loader's path (a system GnuCOBOL 3.x in
    /usr, as Debian's gnucobol3 puts there): it loads beside 4.0, whose
    version check refuses the module ("version mismatch").

Either way the exit status is 1 and none of the module runs.

    four_alone.py <run_expect.py> <ZORIVEL.so> <4.0 version> -- <program>
"""
import os
import subprocess
import sys

NEEDED = "libcob.so.4"


def resolved(module):
    """The file the loader takes for NEEDED, or None when it finds none."""
    out = subprocess.run(["ldd", module], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        name, _, where = line.strip().partition(" => ")
        if name == NEEDED:
            where = where.split(" (")[0].strip()
            return None if where == "not found" else where
    sys.exit(f"four_alone: ldd {module} lists no {NEEDED}:\n{out}")


def main():
    run_expect, module, version, dashes, *program = sys.argv[1:]
    if dashes != "--" or not program:
        sys.exit(__doc__)
    found = resolved(module)
    if found is None:
        print(f"{NEEDED} is not on the loader's path: 4.0 is alone, the module cannot load")
        expect = ["--stderr-has", f"{NEEDED}: cannot open shared object file",
                  "--stderr-has", "libcob: error: entry point 'ZORIVEL' not found"]
    else:
        print(f"the loader takes {NEEDED} from {os.path.realpath(found)}: 4.0 is not alone "
              "here, and its version check refuses the module")
        expect = ["--stderr-has", "libcob: error: version mismatch",
                  "--stderr-has", f"libcob has version {version}"]
    sys.stdout.flush()
    return subprocess.run([sys.executable, run_expect, "--exit", "1", *expect, "--", *program],
                          check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
