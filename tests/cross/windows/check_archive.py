#!/usr/bin/env python3
"""Checks the archive a Windows shop installs: unpacked into a new folder,
it holds exactly the expected files, the copybook and the header are the
project's, the DLL is the one built, the README has CR LF line ends, and a
COBOL program finds and calls the unpacked ZORIVEL.dll through
COB_LIBRARY_PATH, and the unpacked inspector finds the DLL beside itself
or in the folder named as a Windows user names it (C:\...).
No member names a folder of the build (ZORIVEL_BUILD_FOLDERS, separated by
"|": the sources, the build folder, the GnuCOBOL prefix's cache folder) or a
temporary build.XXXXXX folder of the scripts, in Unix or Windows form.

    check_archive.py ARCHIVE DLL SOURCE-DIR -- PROGRAM [ARGUMENT]...

PROGRAM must print the summary line twice (tests/cobol/area_values.cob); it
runs under the emulator that ZORIVEL_EMULATOR names, in the wine prefix
WINEPREFIX, on whose drive C: the archive is unpacked. The line is the
oracle's, ZORIVEL_EXPECTED_LINE.
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
import build_paths  # noqa: E402


def build_folders(z):
    """What the members of the archive Z name of the build's folders."""
    folders = [f for f in os.environ.get("ZORIVEL_BUILD_FOLDERS", "").split("|") if f]
    return [f"{member} names the build's folder {folder}"
            for member in z.namelist() for folder in build_paths.named(z.read(member), folders)]


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        sys.exit(__doc__)
    archive, dll, source = sys.argv[1:4]
    program = sys.argv[5:]
    summary = os.environ["ZORIVEL_EXPECTED_LINE"]
    top = os.path.basename(archive)[:-len(".zip")]
    expected = {f"{top}/{name}" for name in
                ("ZORIVEL.dll", "COMMONMEMORY.cpy", "commonmemory.h", "README.txt",
                 "zorivel-inspect.exe", "libcob-4.dll", "libgmp-10.dll")}
    faults = []
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    with zipfile.ZipFile(archive) as z, tempfile.TemporaryDirectory(prefix="zorivel-zip-", dir=drive_c) as folder:
        names = set(z.namelist())
        if names != expected:
            faults.append(f"members {sorted(names)}, expected {sorted(expected)}")
        faults += build_folders(z)
        z.extractall(folder)
        unpacked = os.path.join(folder, top)

        def read(*parts):
            with open(os.path.join(*parts), "rb") as f:
                return f.read()

        for member, original in (("ZORIVEL.dll", dll),
                                 ("COMMONMEMORY.cpy", os.path.join(source, "copy", "COMMONMEMORY.cpy")),
                                 ("commonmemory.h", os.path.join(source, "area", "commonmemory.h"))):
            if read(unpacked, member) != read(original):
                faults.append(f"{member} differs from {original}")
        readme = read(unpacked, "README.txt")
        if b"\r\n" not in readme or readme.replace(b"\r\n", b"").count(b"\n"):
            faults.append("README.txt does not end every line with CR LF")

        emulator = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
        env = dict(os.environ, COB_LIBRARY_PATH=unpacked)
        run = subprocess.run([*emulator, *program], env=env, capture_output=True, timeout=120)
        lines = run.stdout.decode("ascii", "backslashreplace").splitlines()
        if run.returncode != 0 or lines != [summary, summary]:
            faults.append(f"{program[0]} with the unpacked DLL: status {run.returncode}, "
                          f"output {lines}\n{run.stderr.decode('ascii', 'backslashreplace')}")
        # The inspector as a shop runs it: from the unpacked folder, with
        # nothing that names a module folder, it finds ZORIVEL.dll beside
        # itself; and with the folder named as a Windows user writes it.
        env.pop("COB_LIBRARY_PATH")
        native = "C:\\" + os.path.relpath(unpacked, drive_c).replace("/", "\\")
        for what, args, named in [
            ("the unpacked zorivel-inspect.exe", [], {}),
            (f"zorivel-inspect.exe with COB_LIBRARY_PATH {native}", [], {"COB_LIBRARY_PATH": native}),
            (f"zorivel-inspect.exe with --module-dir {native}", ["--module-dir", native], {}),
        ]:
            run = subprocess.run([*emulator, os.path.join(unpacked, "zorivel-inspect.exe"), *args, "--format", "json"],
                                 env=dict(env, **named), cwd=folder, capture_output=True, timeout=120)
            shown = run.stdout.decode("ascii", "backslashreplace")
            try:
                report = json.loads(shown)
            except ValueError:
                report = {}
            if (run.returncode != 0 or report.get("summary_line") != summary
                    or report.get("module", "").lower() != (native + "\\ZORIVEL.dll").lower()):
                faults.append(f"{what}: status {run.returncode}, output {shown!r}\n"
                              f"{run.stderr.decode('ascii', 'backslashreplace')}")
    for fault in faults:
        print(f"check_archive: FAIL {fault}")
    if faults:
        return 1
    print(f"check_archive: {os.path.basename(archive)} holds {len(expected)} files; "
          "its ZORIVEL.dll is found and called")
    return 0


if __name__ == "__main__":
    sys.exit(main())
