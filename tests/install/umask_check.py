#!/usr/bin/env python3
"""`cmake --install` under a umask that keeps everyone else out (077, and
027): every folder it makes is still readable and searchable by others,
and so is every file, as `install -d -m 755` and CMake's file modes have it.
The prefix's name starts with '-' and has a space and a ';' (a list's
separator for CMake): the install goes there, and nothing appears beside it.

    umask_check.py <cmake> <build folder> <scratch folder>
"""
import os
import shutil
import stat
import subprocess
import sys


def main():
    cmake, build, scratch = sys.argv[1:4]
    failures = []
    for mask in ("077", "027"):
        prefix = os.path.join(scratch, "umask-" + mask, "-a pre;fix")
        shutil.rmtree(os.path.dirname(prefix), ignore_errors=True)
        run = subprocess.run(["sh", "-c", 'umask "$1" && exec "$2" --install "$3" --prefix "$4"', "-",
                              mask, cmake, build, prefix], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"umask {mask}: cmake --install failed: {run.stderr[-2000:]}")
            continue
        beside = sorted(os.listdir(os.path.dirname(prefix)))
        if beside != [os.path.basename(prefix)]:
            failures.append(f"umask {mask}: the install made {beside} beside the prefix")
        if not os.path.isfile(os.path.join(prefix, "include", "zorivel", "commonmemory.h")):
            failures.append(f"umask {mask}: no include/zorivel/commonmemory.h in {prefix}")
        for folder, dirs, files in os.walk(prefix):
            for path, needed in [(folder, stat.S_IROTH | stat.S_IXOTH)] + \
                                [(os.path.join(folder, f), stat.S_IROTH) for f in files]:
                mode = os.lstat(path).st_mode
                if not stat.S_ISLNK(mode) and mode & needed != needed:
                    failures.append(f"umask {mask}: {os.path.relpath(path, prefix) or '.'} has mode "
                                    f"{stat.S_IMODE(mode):04o}, closed to other users")
    for f in failures:
        print("umask_check: FAIL " + f)
    if failures:
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    print("umask_check: under umask 077 and 027 every installed folder and file is readable by others")
    return 0


if __name__ == "__main__":
    sys.exit(main())
