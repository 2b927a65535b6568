#!/usr/bin/env python3
"""The libcob of each GnuCOBOL prefix that the build and its tests run
under is hardened as Debian builds its own: RELRO, every symbol bound at
load (BIND_NOW), the stack protector and fortified calls of the C library.
And what that is for: a COB_LIBRARY_PATH of 9,000 bytes, which libcob's
cob_set_library_path copies into an 8 KiB stack buffer without a bound, ends
the program with an abort (the stack protector's or fortify's) instead of a
crash on an overwritten stack.

    check_libcob.py <readelf> <emulator> <prefix>...

Each prefix's cob-config names its library folder (-L); its cobcrun is the
program that is started, through <emulator> (one space-separated command,
qemu-user for a cross build's target; empty in a native build).
"""
import os
import re
import shlex
import signal
import subprocess
import sys

ABORT_MESSAGES = ("stack smashing detected", "buffer overflow detected")


def libcob_of(prefix):
    libs = subprocess.run([os.path.join(prefix, "bin", "cob-config"), "--libs"],
                          capture_output=True, text=True, check=True).stdout
    folder = re.search(r"-L(\S+)", libs)
    if not folder:
        raise SystemExit(f"check_libcob: {prefix}/bin/cob-config --libs names no library folder: {libs!r}")
    names = sorted(n for n in os.listdir(folder.group(1)) if re.fullmatch(r"libcob\.so\.\d+(\.\d+)*", n))
    if not names:
        raise SystemExit(f"check_libcob: no libcob.so.N in {folder.group(1)}")
    return folder.group(1), os.path.join(folder.group(1), max(names, key=len))


def elf_failures(readelf, library):
    def read(*options):
        return subprocess.run([readelf, "-W", *options, library], capture_output=True, text=True,
                              check=True).stdout

    failures = []
    if "GNU_RELRO" not in read("--program-headers"):
        failures.append("no GNU_RELRO segment (-z relro)")
    dynamic = read("--dynamic")
    if not re.search(r"\(FLAGS\)\s+.*BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic):
        failures.append("not bound at load (-z now: no BIND_NOW)")
    imported = re.findall(r"\sUND\s+([^\s@]+)", read("--dyn-syms"))
    if "__stack_chk_fail" not in imported:
        failures.append("no stack protector (__stack_chk_fail is not imported)")
    fortified = sorted({s for s in imported if s.startswith("__") and s.endswith("_chk") and s != "__stack_chk_fail"})
    if not fortified:
        failures.append("no fortified call (no __*_chk import: built without _FORTIFY_SOURCE)")
    return failures, fortified


def long_path_failure(prefix, libdir, emulator):
    """The 9,000-byte COB_LIBRARY_PATH: an abort with the protector's message."""
    env = dict(os.environ, COB_LIBRARY_PATH="a" * 9000,
               LD_LIBRARY_PATH=libdir + (":" + os.environ["LD_LIBRARY_PATH"] if os.environ.get("LD_LIBRARY_PATH") else ""))
    run = subprocess.run([*emulator, os.path.join(prefix, "bin", "cobcrun"), "ZORIVEL_NO_SUCH_PROGRAM"], env=env,
                         capture_output=True, text=True, timeout=60)
    if run.returncode == -signal.SIGABRT and any(m in run.stderr for m in ABORT_MESSAGES):
        return None
    how = (f"signal {signal.Signals(-run.returncode).name}" if run.returncode < 0 else f"exit {run.returncode}")
    return f"a 9,000-byte COB_LIBRARY_PATH ended cobcrun with {how}, not an abort: {run.stderr.strip()[-300:]!r}"


def main():
    readelf, emulator, prefixes = sys.argv[1], shlex.split(sys.argv[2]), sys.argv[3:]
    failed = False
    for prefix in prefixes:
        libdir, library = libcob_of(prefix)
        failures, fortified = elf_failures(readelf, library)
        failure = long_path_failure(prefix, libdir, emulator)
        if failure:
            failures.append(failure)
        for f in failures:
            print(f"check_libcob: FAIL {library}: {f}")
        if not failures:
            print(f"check_libcob: {library}: RELRO, BIND_NOW, stack protector, {len(fortified)} fortified calls, "
                  "the long COB_LIBRARY_PATH aborts")
        failed = failed or bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
