#!/usr/bin/env python3
"""Compares the area bytes of a cross build with the host's: the target's
inspector calls ZORIVEL on the target (under the emulator) and dumps the
area, the host's inspector does the same on the host, and both must equal
the expected image that the host tests use, as the host writes it and as
the target writes it. A target writer is a program that calls ZORIVEL on
the target and writes the area to the file its argument names (a COBOL
program, where the target has no inspector).

  same_bytes.py [--target-inspector EXE] [--target-writer EXE]
                --target-expected EXE
                --host-inspector EXE --host-expected EXE --host-module-dir DIR

The environment is the target test's (ZORIVEL_EMULATOR, COB_LIBRARY_PATH,
LD_LIBRARY_PATH); the host's programs run without the last two.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

AREA_SIZE = 577


def produce(command, out, env):
    done = subprocess.run([*command, out], capture_output=True, text=True, env=env, timeout=120)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} {out}: status {done.returncode}\n{done.stdout}{done.stderr}")
    with open(out, "rb") as f:
        data = f.read()
    if len(data) != AREA_SIZE:
        sys.exit(f"{' '.join(command)} wrote {len(data)} bytes, not {AREA_SIZE}")
    return data


def differences(a, b):
    return [f"  byte {i}: {x:02x} against {y:02x}" for i, (x, y) in enumerate(zip(a, b)) if x != y]


def main():
    parser = argparse.ArgumentParser()
    for option in ("target-expected", "host-inspector", "host-expected", "host-module-dir"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--target-inspector")
    parser.add_argument("--target-writer")
    args = parser.parse_args()
    if not (args.target_inspector or args.target_writer):
        parser.error("no target program that calls ZORIVEL: --target-inspector or --target-writer")

    emulator = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
    target_env = dict(os.environ)
    host_env = {k: v for k, v in os.environ.items()
                if k not in ("LD_LIBRARY_PATH", "COB_LIBRARY_PATH", "COB_PRE_LOAD")}
    with tempfile.TemporaryDirectory(prefix="zorivel-same-bytes-") as folder:
        def at(name):
            return os.path.join(folder, name)
        expected = produce([args.host_expected], at("host-expected.bin"), host_env)
        images = {
            "the host's --dump": produce(
                [args.host_inspector, "--module-dir", args.host_module_dir, "--format", "hex",
                 "--dump"], at("host-dump.bin"), host_env),
            "the target's expected image": produce(
                [*emulator, args.target_expected], at("target-expected.bin"), target_env),
        }
        if args.target_inspector:
            images["the target's --dump"] = produce(
                [*emulator, args.target_inspector, "--format", "hex", "--dump"],
                at("target-dump.bin"), target_env)
        if args.target_writer:
            images[f"the area that {os.path.basename(args.target_writer)} wrote"] = produce(
                [*emulator, args.target_writer], at("target-writer.bin"), target_env)
    faults = []
    for name, data in images.items():
        diff = differences(expected, data)
        if diff:
            faults.append(f"{name} differs from the host's expected image in {len(diff)} bytes "
                          "(expected against found):\n" + "\n".join(diff[:16]))
    if faults:
        print(*faults, sep="\n", file=sys.stderr)
        return 1
    print(f"same_bytes: the {AREA_SIZE} bytes are the same on the target and on the host")
    return 0


if __name__ == "__main__":
    sys.exit(main())
