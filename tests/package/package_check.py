#!/usr/bin/env python3
"""Checks and uses the files that scripts/package.sh wrote.

  package_check.py deb|archive --packages DIR --version X.Y.Z --sources TESTS
                   --cobc COBC --cob-libdir DIR --cc CC --cmake CMAKE --readelf READELF

deb: lintian reports no error and no warning; the control fields, the
Depends and the file list are the expected ones; the binaries are stripped
and carry no RUNPATH; the manual page renders without warnings. Then the
files are extracted (dpkg-deb -x) into a scratch root: a COBOL program
compiled against the extracted copybook alone and run with the extracted
module folder alone on COB_LIBRARY_PATH (and the 3.2 libcob) leaves the
right area, and the extracted inspector finds the module by itself.

archive: the members are sorted, owned by 0/0 and dated alike; it is
unpacked into a folder whose name has a space and moved; a COBOL program,
the C reader (once through find_package, once through pkg-config) and the
inspector are built against or run from the moved folder.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

SUMMARY_LINE = os.environ["ZORIVEL_EXPECTED_LINE"] + "\n"  # the tests' oracle
ARGS = None


def run(command, env=None, cwd=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd, timeout=240)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)}: status {done.returncode}\n{done.stdout}{done.stderr}")
    return done


def clean_env(**extra):
    """The environment without any runtime or build setting that could
    point at files other than the package's."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("COB_") and k not in ("LD_LIBRARY_PATH", "PKG_CONFIG_PATH",
                                                     "CMAKE_PREFIX_PATH", "CPATH", "C_INCLUDE_PATH")}
    env.update(extra)
    return env


def dpkg_arch(what):
    return run(["dpkg-architecture", "-q" + what]).stdout.strip()


def elf_files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


class Using(unittest.TestCase):
    """What both packages must give: stripped binaries without RUNPATH, a
    COBOL caller of the area, a manual page without warnings."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zorivel-package-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def check_binaries(self, root):
        found = list(elf_files(root))
        self.assertEqual(sorted(os.path.basename(p) for p in found), ["ZORIVEL.so", "zorivel-inspect"])
        for path in found:
            dynamic = run([ARGS.readelf, "-d", path]).stdout
            self.assertNotRegex(dynamic, r"\((RUNPATH|RPATH)\)", path)
            sections = run([ARGS.readelf, "-S", "-W", path]).stdout
            self.assertNotIn(".symtab", sections, f"{path} is not stripped")
            self.assertNotIn(".debug_", sections, f"{path} keeps debug information")
            with open(path, "rb") as f:
                content = f.read()
            for folder in (os.path.dirname(ARGS.sources), ARGS.cob_libdir):
                self.assertNotIn(folder.encode(), content, f"{path} names the builder's {folder}")

    def check_manual(self, page):
        done = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                              env=clean_env(MANWIDTH="80"), timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        self.assertIn("EXIT STATUS", done.stdout)
        self.assertIn("--module-dir", done.stdout)

    def run_cobol_caller(self, copy_dir, module_dir):
        """area_values: every field of the area after two calls, compiled
        against copy_dir, the module only from module_dir."""
        cobol = os.path.join(ARGS.sources, "cobol")
        program = os.path.join(self.scratch, "area_values")
        run([ARGS.cobc, "-x", "-I", copy_dir, "-I", os.environ["ZORIVEL_EXPECTED_COPY_DIR"],
             "-I", cobol, "-o", program,
             os.path.join(cobol, "area_values.cob"), os.path.join(cobol, "check_area.cob")],
            env=clean_env(), cwd=self.scratch)
        done = run([program], env=clean_env(COB_LIBRARY_PATH=module_dir, LD_LIBRARY_PATH=ARGS.cob_libdir),
                   cwd=self.scratch)
        self.assertEqual(done.stdout, SUMMARY_LINE * 2)

    def run_inspector(self, inspector):
        """The inspector with no COB_LIBRARY_PATH: it finds the module from
        its own place."""
        done = run([inspector, "--format", "json"],
                   env=clean_env(LD_LIBRARY_PATH=ARGS.cob_libdir), cwd=self.scratch)
        shown = json.loads(done.stdout)
        self.assertEqual(shown["summary_line"], SUMMARY_LINE.rstrip("\n"))
        self.assertEqual(shown["return_value"], 0)
        return shown


class DebianPackage(Using):
    def setUp(self):
        super().setUp()
        self.multiarch = dpkg_arch("DEB_HOST_MULTIARCH")
        self.deb = os.path.join(ARGS.packages, f"zorivel_{ARGS.version}-1_{dpkg_arch('DEB_HOST_ARCH')}.deb")
        self.assertTrue(os.path.isfile(self.deb), self.deb)

    def test_lintian_reports_no_error_and_no_warning(self):
        done = subprocess.run(["lintian", "--pedantic", "--fail-on", "error,warning", self.deb],
                              capture_output=True, text=True, timeout=240)
        tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_control_fields_and_depends(self):
        fields = {}
        for name in ("Package", "Version", "Architecture", "Maintainer", "Section", "Priority",
                     "Installed-Size", "Depends", "Description"):
            fields[name] = run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()
        self.assertEqual(fields["Package"], "zorivel")
        self.assertEqual(fields["Version"], f"{ARGS.version}-1")
        self.assertEqual(fields["Architecture"], dpkg_arch("DEB_HOST_ARCH"))
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@]+@[^<>]+>$")
        self.assertRegex(fields["Installed-Size"], r"^[1-9][0-9]*$")
        depends = [d.strip() for d in fields["Depends"].split(",")]
        self.assertIn("libcob4 (>= 3.2)", depends)
        self.assertTrue(any(d.startswith("libc6 (>= ") for d in depends), depends)
        self.assertFalse(any(d.startswith("libcob4") and d != "libcob4 (>= 3.2)" for d in depends), depends)
        for name, value in fields.items():
            self.assertTrue(value, f"{name} is empty")

    def test_file_list(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = set()
        for line in listing:
            mode, owner = line.split()[:2]
            self.assertEqual(owner, "root/root", line)
            path = line.split()[-1]
            if not mode.startswith("d"):
                files.add(path[1:])
                self.assertEqual(mode, "-rwxr-xr-x" if "/bin/" in path else "-rw-r--r--", line)
        lib = f"/usr/lib/{self.multiarch}"
        self.assertEqual(files, {
            f"{lib}/gnucobol/ZORIVEL.so",
            "/usr/share/zorivel/copy/COMMONMEMORY.cpy",
            "/usr/include/zorivel/commonmemory.h",
            "/usr/bin/zorivel-inspect",
            "/usr/share/man/man1/zorivel-inspect.1.gz",
            f"{lib}/cmake/zorivel/zorivel-config.cmake",
            f"{lib}/cmake/zorivel/zorivel-config-version.cmake",
            f"{lib}/cmake/zorivel/zorivel-targets.cmake",
            f"{lib}/cmake/zorivel/FindGnuCOBOL.cmake",
            f"{lib}/pkgconfig/zorivel.pc",
            "/usr/share/doc/zorivel/copyright",
            "/usr/share/doc/zorivel/changelog.Debian.gz",
            "/usr/share/lintian/overrides/zorivel",
        })

    def test_extracted_files_serve_a_cobol_program(self):
        root = os.path.join(self.scratch, "root")
        run(["dpkg-deb", "-x", self.deb, root])
        self.check_binaries(root)
        self.check_manual(os.path.join(root, "usr/share/man/man1/zorivel-inspect.1.gz"))
        module_dir = os.path.join(root, "usr/lib", self.multiarch, "gnucobol")
        self.run_cobol_caller(os.path.join(root, "usr/share/zorivel/copy"), module_dir)
        shown = self.run_inspector(os.path.join(root, "usr/bin/zorivel-inspect"))
        self.assertEqual(os.path.dirname(os.path.realpath(shown["module"])), os.path.realpath(module_dir))


class Archive(Using):
    def setUp(self):
        super().setUp()
        arch = os.uname().machine
        self.name = f"zorivel-{ARGS.version}-linux-{arch}"
        self.tarball = os.path.join(ARGS.packages, self.name + ".tar.gz")
        self.assertTrue(os.path.isfile(self.tarball), self.tarball)

    def test_members_sorted_owned_by_root_and_dated_alike(self):
        with tarfile.open(self.tarball) as tar:
            members = tar.getmembers()
        names = [m.name for m in members]
        self.assertEqual(names, sorted(names))
        self.assertTrue(all(n == self.name or n.startswith(self.name + "/") for n in names), names)
        self.assertEqual({(m.uid, m.gid, m.uname, m.gname) for m in members}, {(0, 0, "", "")})
        self.assertEqual(len({m.mtime for m in members}), 1)
        with open(self.tarball, "rb") as f:
            header = f.read(10)
        self.assertEqual(header[4:8], b"\0\0\0\0", "gzip header keeps a time stamp")

    def test_unpacked_and_moved_it_still_serves_every_user(self):
        unpacked = os.path.join(self.scratch, "unpacked here")
        os.makedirs(unpacked)
        run(["tar", "-xzf", self.tarball, "-C", unpacked])
        prefix = os.path.join(self.scratch, "moved away", "zorivel")
        os.makedirs(os.path.dirname(prefix))
        os.rename(os.path.join(unpacked, self.name), prefix)
        os.rmdir(unpacked)
        self.check_binaries(prefix)
        self.check_manual(os.path.join(prefix, "share/man/man1/zorivel-inspect.1"))

        # pkg-config: the folders, under the moved prefix.
        pc_env = clean_env(PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
        # pkg-config quotes as a shell does (the space of the folder's name
        # comes out as "\ "): its words, as a shell reads them.
        def pkg_config(*what):
            return shlex.split(run(["pkg-config", *what, "zorivel"], env=pc_env).stdout)
        self.assertEqual(pkg_config("--modversion"), [ARGS.version])
        module_dir = os.path.realpath(*pkg_config("--variable=moduledir"))
        copy_dir = os.path.realpath(*pkg_config("--variable=copydir"))
        self.assertEqual(module_dir, os.path.realpath(os.path.join(prefix, "lib", "zorivel")))
        self.assertTrue(os.path.isfile(os.path.join(module_dir, "ZORIVEL.so")))
        self.assertTrue(os.path.isfile(os.path.join(copy_dir, "COMMONMEMORY.cpy")))

        self.run_cobol_caller(copy_dir, module_dir)
        shown = self.run_inspector(os.path.join(prefix, "bin", "zorivel-inspect"))
        self.assertEqual(os.path.dirname(os.path.realpath(shown["module"])), module_dir)

        # The area's image, written by a free-format COBOL program, read
        # back by the C reader built both ways.
        image_program = os.path.join(self.scratch, "area_image")
        image = os.path.join(self.scratch, "area.bin")
        run([ARGS.cobc, "-x", "-free", "-I", copy_dir, "-o", image_program,
             os.path.join(ARGS.sources, "install", "area_image.cob")], env=clean_env(), cwd=self.scratch)
        done = run([image_program, image],
                   env=clean_env(COB_LIBRARY_PATH=module_dir, LD_LIBRARY_PATH=ARGS.cob_libdir),
                   cwd=self.scratch)
        self.assertEqual(done.stdout, SUMMARY_LINE)
        read_area = os.path.join(ARGS.sources, "install", "read_area.c")

        reader = os.path.join(self.scratch, "read_area_pc")
        cflags = pkg_config("--cflags")
        run([ARGS.cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", *cflags,
             "-o", reader, read_area], env=clean_env(), cwd=self.scratch)
        run([reader, image], env=clean_env(), cwd=self.scratch)

        consumer = os.path.join(self.scratch, "consumer build")
        run([ARGS.cmake, "-S", os.path.join(os.path.dirname(os.path.abspath(__file__)), "consumer"),
             "-B", consumer, f"-DCMAKE_PREFIX_PATH={prefix}", f"-DGnuCOBOL_ROOT={ARGS.cob_prefix}",
             f"-DCMAKE_C_COMPILER={ARGS.cc}",
             f"-DREAD_AREA_SOURCE={read_area}", "-DCMAKE_C_FLAGS=-Wall -Wextra -Werror"],
            env=clean_env(), cwd=self.scratch)
        run([ARGS.cmake, "--build", consumer], env=clean_env(), cwd=self.scratch)
        run([os.path.join(consumer, "read_area"), image], env=clean_env(), cwd=self.scratch)
        with open(os.path.join(consumer, "folders.txt"), encoding="utf-8") as f:
            version, cmake_module_dir, cmake_copy_dir = f.read().splitlines()
        self.assertEqual(version, ARGS.version)
        self.assertEqual(os.path.realpath(cmake_module_dir), module_dir)
        self.assertEqual(os.path.realpath(cmake_copy_dir), copy_dir)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["deb", "archive"])
    for option in ("packages", "version", "sources", "cobc", "cob-prefix", "cob-libdir", "cc", "cmake",
                   "readelf"):
        parser.add_argument("--" + option, required=True)
    ARGS = parser.parse_args()
    case = DebianPackage if ARGS.check == "deb" else Archive
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
