#!/usr/bin/env python3
"""Installs the build into a fresh prefix and uses only what was installed:
a COBOL caller compiled against the installed copybook and run with the
installed module, a C reader compiled against the installed header, the
installed inspector, and the installed pkg-config file.

  install_check.py --cmake CMAKE --build BUILD --libdir LIBDIR --datadir DATADIR
                   --includedir INCLUDEDIR --cobc COBC --cob-libdir DIR --cc CC
                   --sources DIR [--module-dir MODULEDIR --configure SOURCE ARG...]

MODULEDIR: where the module is expected, relative to the prefix (default
LIBDIR/zorivel). With --configure, BUILD is first configured from SOURCE
with the CMake arguments that follow, and built.

In a cross build, cobc and the programs built are the target's and run
under the emulator that ZORIVEL_EMULATOR names.
"""
import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

SUMMARY_LINE = os.environ["ZORIVEL_EXPECTED_LINE"] + "\n"  # the tests' oracle
# The folder of the oracle's values for the COBOL checks (EXPECTEDAREA.cpy).
EXPECTED_COPY_DIR = os.environ["ZORIVEL_EXPECTED_COPY_DIR"]
EMULATOR = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))


class Fault(Exception):
    pass


def run(command, env=None, cwd=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd,
                          timeout=120)
    if done.returncode != 0:
        raise Fault(f"{' '.join(command)}: status {done.returncode}\n"
                    f"{done.stdout}{done.stderr}")
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    for option in ("cmake", "build", "libdir", "datadir", "includedir", "cobc",
                   "cob-libdir", "cc", "sources"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--module-dir")
    parser.add_argument("--configure", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    prefix = tempfile.mkdtemp(prefix="zorivel-install-")
    try:
        if args.configure:
            run([args.cmake, "-S", args.configure[0], "-B", args.build, *args.configure[1:]])
            run([args.cmake, "--build", args.build, "-j", "4"])
        module_dir = os.path.join(prefix, args.module_dir or os.path.join(args.libdir, "zorivel"))
        other_module_dirs = {os.path.join(prefix, args.libdir, "zorivel"),
                             os.path.join(prefix, args.libdir, "gnucobol")} - {module_dir}
        copy_dir = os.path.join(prefix, args.datadir, "zorivel", "copy")
        include_dir = os.path.join(prefix, args.includedir)
        run([args.cmake, "--install", args.build, "--prefix", prefix])
        for path in (os.path.join(module_dir, "ZORIVEL.so"),
                     os.path.join(copy_dir, "COMMONMEMORY.cpy"),
                     os.path.join(include_dir, "zorivel", "commonmemory.h")):
            if not os.path.isfile(path):
                raise Fault(f"not installed: {path}")
        for folder in other_module_dirs:
            if os.path.exists(os.path.join(folder, "ZORIVEL.so")):
                raise Fault(f"the module is installed in {folder} too")

        # Nothing but the installed files: no copybook folder from the
        # environment, the module only from the installed folder.
        env = {k: v for k, v in os.environ.items()
               if k not in ("COB_COPY_DIR", "COB_LIBRARY_PATH", "COB_PRE_LOAD")}
        env.pop("LD_LIBRARY_PATH", None)
        run_env = dict(env, COB_LIBRARY_PATH=module_dir, LD_LIBRARY_PATH=args.cob_libdir)
        cobol = os.path.join(args.sources, "cobol")
        install = os.path.join(args.sources, "install")

        # Fixed format: every field of the area, after two calls.
        values = os.path.join(prefix, "area_values")
        run([*EMULATOR, args.cobc, "-x", "-I", copy_dir, "-I", EXPECTED_COPY_DIR, "-I", cobol,
             "-o", values,
             os.path.join(cobol, "area_values.cob"), os.path.join(cobol, "check_area.cob")],
            env=env, cwd=prefix)
        out = run([*EMULATOR, values], env=run_env, cwd=prefix)
        if out != SUMMARY_LINE * 2:
            raise Fault(f"area_values printed {out!r}")

        # Free format: the area's bytes to a file, read back by C.
        image_program = os.path.join(prefix, "area_image")
        image = os.path.join(prefix, "area.bin")
        run([*EMULATOR, args.cobc, "-x", "-free", "-I", copy_dir, "-o", image_program,
             os.path.join(install, "area_image.cob")], env=env, cwd=prefix)
        out = run([*EMULATOR, image_program, image], env=run_env, cwd=prefix)
        if out != SUMMARY_LINE:
            raise Fault(f"area_image printed {out!r}")
        reader = os.path.join(prefix, "read_area")
        run([args.cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
             "-I", include_dir, "-o", reader, os.path.join(install, "read_area.c")],
            env=env, cwd=prefix)
        run([*EMULATOR, reader, image], env=env, cwd=prefix)

        # The installed inspector finds the installed module by itself, and
        # the pkg-config file names the module's folder.
        out = run([*EMULATOR, os.path.join(prefix, "bin", "zorivel-inspect"), "--format", "json"],
                  env=dict(env, LD_LIBRARY_PATH=args.cob_libdir), cwd=prefix)
        shown = json.loads(out)
        if os.path.realpath(os.path.dirname(shown["module"])) != os.path.realpath(module_dir):
            raise Fault(f"the installed inspector called {shown['module']}")
        pc_env = dict(env, PKG_CONFIG_PATH=os.path.join(prefix, args.libdir, "pkgconfig"))
        named = run(["pkg-config", "--variable=moduledir", "zorivel"], env=pc_env).strip()
        if os.path.realpath(named) != os.path.realpath(module_dir):
            raise Fault(f"zorivel.pc names {named} as the module's folder")
    except Fault as fault:
        print(f"install check failed (prefix kept: {prefix}):\n{fault}", file=sys.stderr)
        return 1
    shutil.rmtree(prefix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
