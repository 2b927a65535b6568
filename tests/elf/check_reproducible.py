#!/usr/bin/env python3
"""Builds ZORIVEL.so (and with --inspector the installed inspector) twice
with the same SOURCE_DATE_EPOCH, from two copies of the sources in folders
of different names and lengths, one build folder inside its source folder
and one outside, the second against a copy of the GnuCOBOL prefix in
another folder (another user's cache folder; not for a system prefix), and
checks that each program's two files are byte-identical and that the
module record's build date reads as the runtime shows it: the day of the
month without a pad ("Jun 2 2026", never "Jun  2 2026").

    check_reproducible.py <cmake> <source dir> <scratch dir> <build type>
                          <GnuCOBOL prefix> <C compiler> <C++ compiler>
                          [--inspector] [<cmake argument>...]

The CMake arguments go to both configurations (a cross build's toolchain
file, for one).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import sources  # noqa: E402

# 2026-06-02 09:05:07 UTC: a day of the month below 10 and a padded hour.
EPOCH = "1780391107"
DATE = b"Jun 2 2026 09:05:07\0"


def build(cmake, source, folder, build_type, prefix, cc, cxx, programs, extra):
    shutil.rmtree(folder, ignore_errors=True)
    # The C locale fixes the month's abbreviation, which follows the locale.
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH, LC_ALL="C")
    for command in (
        [cmake, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF", f"-DCMAKE_BUILD_TYPE={build_type}",
         f"-DGnuCOBOL_ROOT={prefix}", f"-DCMAKE_C_COMPILER={cc}", f"-DCMAKE_CXX_COMPILER={cxx}", *extra],
        [cmake, "--build", folder, "--target", *(target for target, _ in programs),
         "-j", str(os.cpu_count() or 2)],
    ):
        run = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
        if run.returncode != 0:
            sys.stderr.write(run.stdout[-3000:] + run.stderr[-3000:])
            raise SystemExit(f"check_reproducible: {' '.join(command)} failed")
    built = {}
    for _, names in programs:
        path = next(p for p in (os.path.join(folder, n) for n in names) if os.path.exists(p))
        with open(path, "rb") as f:
            built[os.path.basename(path)] = f.read()
    return built


def main():
    cmake, source, scratch, build_type, prefix, cc, cxx = sys.argv[1:8]
    extra = sys.argv[8:]
    # Each program's target and its file in a Linux build or in a Windows
    # one; the inspector where it is shipped.
    programs = [("ZORIVEL", ("ZORIVEL.so", "ZORIVEL.dll"))]
    if extra[:1] == ["--inspector"]:
        extra = extra[1:]
        programs.append(("zorivel-inspect-installed",
                         ("tools/zorivel-inspect-installed", "tools/zorivel-inspect-installed.exe")))
    one = sources.copy(source, os.path.join(scratch, "clone-one", "zorivel"))
    two = sources.copy(source, os.path.join(scratch, "another clone", "src"))
    other_prefix = prefix
    if os.path.realpath(prefix) not in ("/usr", "/usr/local"):
        other_prefix = os.path.join(scratch, "another-user", ".cache", "zorivel", os.path.basename(prefix))
        shutil.rmtree(os.path.dirname(other_prefix), ignore_errors=True)
        shutil.copytree(prefix, other_prefix, symlinks=True)
    first = build(cmake, one, os.path.join(one, "build"), build_type, prefix, cc, cxx, programs, extra)
    second = build(cmake, two, os.path.join(scratch, "build two"), build_type, other_prefix, cc, cxx, programs,
                   extra)
    failures = []
    for name, one_file in first.items():
        two_file = second[name]
        if one_file != two_file:
            at = next((i for i, (a, b) in enumerate(zip(one_file, two_file)) if a != b),
                      min(len(one_file), len(two_file)))
            failures.append(f"the two builds' {name} differ from byte {at} on "
                            f"(sizes {len(one_file)} and {len(two_file)})")
    module = next(iter(first.values()))
    if DATE not in module:
        shown = [module[i:i + 24] for i in range(len(module)) if module.startswith(b"Jun ", i)]
        failures.append(f"no module_formatted_date {DATE!r} in the module; found {shown}")
    if b"Jun  2" in module:
        failures.append("the build date pads the day of the month with a second space")
    for f in failures:
        print(f"check_reproducible: FAIL {f}")
    if failures:
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    sizes = ", ".join(f"{name} {len(data)} bytes" for name, data in first.items())
    print(f"check_reproducible: builds from two source folders against {prefix} and {other_prefix} identical "
          f"({sizes}), date {DATE[:-1].decode()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
