#!/usr/bin/env python3
"""Makes, checks and uses the files of scripts/package.sh.

  package_check.py build --source DIR --packages DIR --work DIR
  package_check.py debs|lintian|rebuilt|archive --source DIR --packages DIR --work DIR
                   --version X.Y.Z --cobc COBC --cob-prefix DIR --cob-libdir DIR
                   --cc CC --cmake CMAKE --readelf READELF

build: package.sh into --packages (its work folders in --work), installing
nothing (ZORIVEL_NO_DEPS=1): the Debian packages and the archive where the
Debian packages' Build-Depends are met, else the archive alone, and
dpkg-checkbuilddeps's reason in WORK/debs-unmet for the checks, which then
skip. Where a tool that package.sh needs is missing, nothing is built: the
reason goes into WORK/not-built, and every package test skips with it.

debs: the three packages' control fields, relations and file lists are the
expected ones, and they replace the single package of 1.0.0-1 as an upgrade
needs; the binaries are stripped and carry no RUNPATH; the manual page
renders without warnings.
Then the files are extracted (dpkg-deb -x) into a scratch root: a COBOL
program compiled against the extracted copybook alone and run with the
extracted module folder alone on COB_LIBRARY_PATH leaves the right area,
and the extracted inspector finds the module by itself.

lintian: it reports no error and no warning on any of the three.

rebuilt: the packages built again by dpkg-buildpackage from a copy of the
sources in another folder, under the de_DE locale and another umask and
time zone, are byte-identical.

archive: the members are sorted, owned by 0/0 and dated alike; it is
unpacked into a folder whose name has a space and moved; a COBOL program,
the C reader (once through find_package, once through pkg-config) and the
inspector are built against or run from the moved folder.
"""
import argparse
import filecmp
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import build_paths  # noqa: E402
import skip  # noqa: E402
import sources  # noqa: E402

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
            self.assertEqual(build_paths.named(content, (ARGS.source, ARGS.work)), [], f"{path} names the builder's")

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
        cobol = os.path.join(ARGS.source, "tests", "cobol")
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


# The single package that scripts/package.sh made before the split (version
# 1.0.0-1): what it held, which an upgrade hands on to the new packages.
SINGLE_PACKAGE_VERSION = "1.0.0-1"
SINGLE_PACKAGE_FILES = {
    "/usr/lib/{multiarch}/gnucobol/ZORIVEL.so",
    "/usr/share/zorivel/copy/COMMONMEMORY.cpy",
    "/usr/include/zorivel/commonmemory.h",
    "/usr/bin/zorivel-inspect",
    "/usr/share/man/man1/zorivel-inspect.1.gz",
    "/usr/lib/{multiarch}/cmake/zorivel/zorivel-config.cmake",
    "/usr/lib/{multiarch}/cmake/zorivel/zorivel-config-version.cmake",
    "/usr/lib/{multiarch}/cmake/zorivel/zorivel-targets.cmake",
    "/usr/lib/{multiarch}/pkgconfig/zorivel.pc",
    "/usr/share/doc/zorivel/copyright",
    "/usr/share/doc/zorivel/changelog.Debian.gz",
    "/usr/share/lintian/overrides/zorivel",
}


# What package.sh needs beyond the build's own tools (Debian's dpkg-dev).
TOOLS = ("dpkg-buildflags", "dpkg-parsechangelog", "dpkg-checkbuilddeps", "dpkg-buildpackage")


def unmet_file():
    return os.path.join(ARGS.work, "debs-unmet")


def not_built_file():
    return os.path.join(ARGS.work, "not-built")


def build():
    """package.sh, with --archive where the Debian packages cannot be built."""
    os.makedirs(ARGS.work, exist_ok=True)
    for stale in (unmet_file(), not_built_file()):
        if os.path.exists(stale):
            os.remove(stale)
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        reason = f"no {', '.join(missing)} on PATH (Debian's dpkg-dev; scripts/test.sh installs it)"
        with open(not_built_file(), "w", encoding="utf-8") as f:
            f.write(reason + "\n")
        skip.exit(reason)
    command = ["bash", os.path.join(ARGS.source, "scripts", "package.sh")]
    check = subprocess.run(["dpkg-checkbuilddeps", "-Pnocheck"], cwd=ARGS.source, capture_output=True, text=True)
    reason = check.stderr.strip().split("error: ")[-1] if check.returncode else ""
    if reason:
        with open(unmet_file(), "w", encoding="utf-8") as f:
            f.write(reason + "\n")
        command.append("--archive")
    shutil.rmtree(ARGS.packages, ignore_errors=True)
    done = subprocess.run([*command, ARGS.packages],
                          env=dict(os.environ, ZORIVEL_PACKAGE_WORK=ARGS.work, ZORIVEL_NO_DEPS="1"))
    return done.returncode


def control(deb):
    """The control fields of a .deb, as a dict."""
    text = run(["dpkg-deb", "-f", deb]).stdout
    fields = {}
    for line in text.splitlines():
        if line[:1] in (" ", "\t"):
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def relations(value):
    return [r.strip() for r in value.split(",")] if value else []


def dpkg_version_holds(left, op, right):
    return subprocess.run(["dpkg", "--compare-versions", left, op, right]).returncode == 0


class Debs(Using):
    """The three packages of package.build, their control fields at hand."""

    NAMES = ("zorivel", "zorivel-dev", "zorivel-inspect")

    def setUp(self):
        super().setUp()
        self.multiarch = dpkg_arch("DEB_HOST_MULTIARCH")
        self.arch = dpkg_arch("DEB_HOST_ARCH")
        self.version = run(["dpkg-parsechangelog", "-l", os.path.join(ARGS.source, "debian", "changelog"),
                            "-SVersion"]).stdout.strip()
        self.debs = {n: os.path.join(ARGS.packages, f"{n}_{self.version}_{self.arch}.deb") for n in self.NAMES}
        for deb in self.debs.values():
            self.assertTrue(os.path.isfile(deb), deb)
        self.fields = {n: control(d) for n, d in self.debs.items()}

    def file_list(self, deb):
        files = set()
        for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
            mode, owner = line.split()[:2]
            self.assertEqual(owner, "root/root", line)
            path = line.split()[-1]
            if not mode.startswith("d"):
                files.add(path[1:])
                self.assertEqual(mode, "-rwxr-xr-x" if "/bin/" in path else "-rw-r--r--", line)
        return files


class DebianPackages(Debs):
    """What they hold and declare, and what their files do."""

    def test_versions_agree(self):
        """debian/changelog's upstream version is the project's."""
        self.assertEqual(self.version.split(":")[-1].rsplit("-", 1)[0], ARGS.version)

    def test_fields_and_relations(self):
        libcob = r"libcob4(t64)? \(>= 3\.2\)"
        expected = {
            # name: Section, Multi-Arch, the Depends as patterns (in any order)
            "zorivel": ("libs", "same", [libcob]),
            # The CMake package finds libcob (FindGnuCOBOL) for its users.
            "zorivel-dev": ("libdevel", "same", [re.escape(f"zorivel (= {self.version})"),
                                                 r"libcob4-dev \(>= 3\.2\)"]),
            "zorivel-inspect": ("devel", None, [re.escape(f"zorivel (= {self.version})"), libcob,
                                                r"libstdc\+\+6 \(>= .*\)", r"libc6 \(>= .*\)",
                                                r"libgcc-s1 \(>= .*\)"]),
        }
        for name, (section, multi_arch, depends) in expected.items():
            with self.subTest(package=name):
                fields = self.fields[name]
                self.assertEqual((fields["Package"], fields["Version"], fields["Architecture"]),
                                 (name, self.version, self.arch))
                self.assertEqual(fields.get("Section"), section)
                self.assertEqual(fields.get("Multi-Arch"), multi_arch)
                self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@]+@[^<>]+>$")
                self.assertRegex(fields["Installed-Size"], r"^[1-9][0-9]*$")
                got = relations(fields.get("Depends"))
                self.assertEqual(len(got), len(depends), got)
                for pattern in depends:
                    self.assertTrue(any(re.fullmatch(pattern, d) for d in got), f"{pattern} not in {got}")

    def test_replaces_the_single_package(self):
        """Each file of the single package now in another package lies in
        one that replaces and breaks the single package (so that apt
        upgrades it first and dpkg hands the file over), and only there."""
        owners = {}
        for name, deb in self.debs.items():
            for path in self.file_list(deb):
                owners[path] = name
        for path in sorted(p.format(multiarch=self.multiarch) for p in SINGLE_PACKAGE_FILES):
            with self.subTest(path=path):
                self.assertIn(path, owners, "no package holds it any more")
                fields = self.fields[owners[path]]
                if owners[path] == "zorivel":
                    continue
                for relation in ("Breaks", "Replaces"):
                    bounds = [re.fullmatch(r"zorivel \(<< (\S+)\)", r) for r in relations(fields.get(relation))]
                    bounds = [b.group(1) for b in bounds if b]
                    self.assertEqual(len(bounds), 1, f"{owners[path]}: {relation}: {fields.get(relation)}")
                    self.assertTrue(dpkg_version_holds(SINGLE_PACKAGE_VERSION, "lt", bounds[0]), bounds)
                    self.assertTrue(dpkg_version_holds(bounds[0], "le", self.version), bounds)

    def test_file_lists(self):
        lib = f"/usr/lib/{self.multiarch}"
        doc = {n: {f"/usr/share/doc/{n}/copyright", f"/usr/share/doc/{n}/changelog.Debian.gz"}
               for n in self.NAMES}
        expected = {
            "zorivel": {f"{lib}/gnucobol/ZORIVEL.so", "/usr/share/lintian/overrides/zorivel"} | doc["zorivel"],
            "zorivel-dev": {
                "/usr/share/zorivel/copy/COMMONMEMORY.cpy",
                "/usr/include/zorivel/commonmemory.h",
                f"{lib}/cmake/zorivel/zorivel-config.cmake",
                f"{lib}/cmake/zorivel/zorivel-config-version.cmake",
                f"{lib}/cmake/zorivel/zorivel-targets.cmake",
                f"{lib}/cmake/zorivel/FindGnuCOBOL.cmake",
                f"{lib}/pkgconfig/zorivel.pc",
            } | doc["zorivel-dev"],
            "zorivel-inspect": {"/usr/bin/zorivel-inspect",
                                "/usr/share/man/man1/zorivel-inspect.1.gz"} | doc["zorivel-inspect"],
        }
        for name, files in expected.items():
            with self.subTest(package=name):
                self.assertEqual(self.file_list(self.debs[name]), files)

    def test_extracted_files_serve_a_cobol_program(self):
        root = os.path.join(self.scratch, "root")
        for deb in self.debs.values():
            run(["dpkg-deb", "-x", deb, root])
        self.check_binaries(root)
        self.check_manual(os.path.join(root, "usr/share/man/man1/zorivel-inspect.1.gz"))
        module_dir = os.path.join(root, "usr/lib", self.multiarch, "gnucobol")
        self.run_cobol_caller(os.path.join(root, "usr/share/zorivel/copy"), module_dir)
        shown = self.run_inspector(os.path.join(root, "usr/bin/zorivel-inspect"))
        self.assertEqual(os.path.dirname(os.path.realpath(shown["module"])), os.path.realpath(module_dir))


class Lintian(Debs):
    """lintian on the three packages (a test of its own: it skips where
    lintian is missing)."""

    def test_lintian_reports_no_error_and_no_warning(self):
        done = subprocess.run([skip.tool("lintian", in_case=True), "--pedantic", "--fail-on", "error,warning", *self.debs.values()],
                              capture_output=True, text=True, timeout=600)
        tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


class Rebuilt(Debs):
    """A second build (a test of its own: it skips where no other locale can
    be made)."""

    def test_rebuilt_elsewhere_under_another_locale_the_same_bytes(self):
        """dpkg-buildpackage itself, in a folder of another name and length,
        under de_DE (whose month names differ from the C locale's), umask
        002 and another time zone, gives package.sh's packages byte for byte."""
        locales = os.path.join(self.scratch, "locales")
        os.makedirs(locales)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                              capture_output=True, text=True) if shutil.which("localedef") else None
        if made is None or not os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
            skip.case("no de_DE locale can be made here (localedef and Debian's locales package): "
                      + (made.stderr.strip() if made else "localedef is missing"))
        german = dict(os.environ, LOCPATH=locales, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8", TZ="JST-9")
        # The premise: under this locale the month of December has another name.
        self.assertEqual(run(["date", "-u", "-d", "2026-12-21", "+%b"], env=german).stdout.strip(), "Dez")

        src = os.path.join(self.scratch, "another-and-longer-place", "z")
        sources.copy(ARGS.source, src)
        german["DEB_BUILD_OPTIONS"] = "nocheck parallel=4"
        done = subprocess.run(["sh", "-c", "umask 002 && exec dpkg-buildpackage -b -us -uc -Pnocheck"],
                              cwd=src, env=german, capture_output=True, text=True, timeout=900)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        for name, deb in self.debs.items():
            with self.subTest(package=name):
                again = os.path.join(os.path.dirname(src), os.path.basename(deb))
                self.assertTrue(filecmp.cmp(deb, again, shallow=False), f"{again} differs from {deb}")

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
             os.path.join(ARGS.source, "tests", "install", "area_image.cob")], env=clean_env(), cwd=self.scratch)
        done = run([image_program, image],
                   env=clean_env(COB_LIBRARY_PATH=module_dir, LD_LIBRARY_PATH=ARGS.cob_libdir),
                   cwd=self.scratch)
        self.assertEqual(done.stdout, SUMMARY_LINE)
        read_area = os.path.join(ARGS.source, "tests", "install", "read_area.c")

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


CHECKS = {"debs": DebianPackages, "lintian": Lintian, "rebuilt": Rebuilt, "archive": Archive}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["build", *CHECKS])
    for option in ("source", "packages", "work"):
        parser.add_argument("--" + option, required=True)
    for option in ("version", "cobc", "cob-prefix", "cob-libdir", "cc", "cmake", "readelf"):
        parser.add_argument("--" + option)
    ARGS = parser.parse_args()
    if ARGS.check == "build":
        return build()
    if os.path.exists(not_built_file()):
        with open(not_built_file(), encoding="utf-8") as f:
            skip.exit("package.build made nothing: " + f.read().strip())
    if ARGS.check != "archive" and os.path.exists(unmet_file()):
        with open(unmet_file(), encoding="utf-8") as f:
            unmet = f.read().strip()
        # A release without a libcob of the supported line (Debian 12) cannot
        # build them at all; a missing tool is one that test.sh installs.
        skip.exit("the Debian packages cannot be built here: " + unmet,
                  anywhere=bool(re.search(r"\b(libcob4-dev|gnucobol3)\b", unmet)))
    skip.main([sys.argv[0], CHECKS[ARGS.check].__name__])


if __name__ == "__main__":
    sys.exit(main())
