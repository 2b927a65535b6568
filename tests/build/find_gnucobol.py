#!/usr/bin/env python3
"""FindGnuCOBOL as a shop's own CMake project meets it (consumer/): which
installation it takes (GnuCOBOL_ROOT as a CMake and as an environment
variable, ZORIVEL_COB_PREFIX, a copy of an installation, the installed ZORIVEL
package), that its cached results can be overridden and are found again
when the root changes, and find_package's own answer to a version or a range
that the installation does not meet.

  find_gnucobol.py --cmake CMAKE --prefix PREFIX --include-dir DIR
                   --library LIBCOB --build BUILD --scratch DIR

PREFIX, DIR and LIBCOB are the installation this build was configured with;
BUILD is this build, installed into the scratch folder for the package's
case.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest

ARGS = None


def run(command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=300)


class Find(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = ARGS.scratch
        shutil.rmtree(cls.scratch, ignore_errors=True)
        os.makedirs(cls.scratch)
        cls.prefix = os.path.realpath(ARGS.prefix)
        with open(os.path.join(ARGS.include_dir, "libcob", "version.h"), encoding="ascii") as f:
            header = f.read()
        parts = [re.search(r"#define\s+%s\s+(\d+)" % macro, header).group(1)
                 for macro in ("__LIBCOB_VERSION", "__LIBCOB_VERSION_MINOR", "__LIBCOB_VERSION_PATCHLEVEL")]
        cls.version = ".".join(parts)
        cls.major, cls.minor = int(parts[0]), int(parts[1])
        cls.copy = cls.copied_installation()
        cls.older_headers = cls.headers_of_version(cls.major, cls.minor - 1)
        cls.installed = os.path.join(cls.scratch, "installed")
        made = run([ARGS.cmake, "--install", ARGS.build, "--prefix", cls.installed])
        assert made.returncode == 0, made.stderr

    @classmethod
    def copied_installation(cls):
        """The installation's cob-config, headers and libcob in another folder,
        with cob-config still naming the prefix it was configured for."""
        copy = os.path.join(cls.scratch, "copy")
        for folder in (ARGS.include_dir, os.path.dirname(ARGS.library)):
            relative = os.path.relpath(os.path.realpath(folder), cls.prefix)
            assert not relative.startswith(".."), f"{folder} is not under {cls.prefix}"
            target = os.path.join(copy, relative)
            os.makedirs(target, exist_ok=True)
            for name in os.listdir(folder):
                if name.startswith("libcob"):
                    source = os.path.join(folder, name)
                    if os.path.isdir(source):
                        shutil.copytree(source, os.path.join(target, name), symlinks=True)
                    else:
                        shutil.copy2(source, target, follow_symlinks=False)
        os.makedirs(os.path.join(copy, "bin"))
        shutil.copy2(os.path.join(cls.prefix, "bin", "cob-config"), os.path.join(copy, "bin"))
        return copy

    @classmethod
    def headers_of_version(cls, major, minor):
        folder = os.path.join(cls.scratch, "headers-%d.%d" % (major, minor))
        shutil.copytree(ARGS.include_dir, folder, symlinks=True,
                        ignore=lambda at, names: [n for n in names if at == ARGS.include_dir
                                                 and not n.startswith("libcob")])
        path = os.path.join(folder, "libcob", "version.h")
        with open(path, encoding="ascii") as f:
            text = f.read()
        text = re.sub(r"(#define\s+__LIBCOB_VERSION_MINOR\s+)\d+", r"\g<1>%d" % minor, text)
        text = re.sub(r"(#define\s+__LIBCOB_VERSION_PATCHLEVEL\s+)\d+", r"\g<1>0", text)
        with open(path, "w", encoding="ascii") as f:
            f.write(text)
        return folder

    def configure(self, folder, find, *options, env_root=None):
        env = {k: v for k, v in os.environ.items() if k not in ("GnuCOBOL_ROOT", "CMAKE_PREFIX_PATH")}
        if env_root:
            env["GnuCOBOL_ROOT"] = env_root
        build = os.path.join(self.scratch, folder)
        consumer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "consumer")
        modules = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")
        made = run([ARGS.cmake, "-S", consumer, "-B", build, f"-DFIND={find}",
                    f"-DCMAKE_MODULE_PATH={os.path.realpath(modules)}", *options], env=env)
        return build, made

    def assert_found(self, build, made, root):
        """The consumer configured and built against the installation under
        root, and its program runs on that libcob."""
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        with open(os.path.join(build, "found.txt"), encoding="utf-8") as f:
            version, prefix, library, include_dir = f.read().split("\n")[:4]
        self.assertEqual(version, self.version)
        for path in (prefix, library, include_dir):
            self.assertTrue(os.path.realpath(path).startswith(root + os.sep) or os.path.realpath(path) == root,
                            f"{path} is not under {root}")
        built = run([ARGS.cmake, "--build", build])
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        ran = run([os.path.join(build, "libcob_version")],
                  env=dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(library)))
        self.assertEqual((ran.returncode, ran.stdout.strip()), (0, self.version), ran.stderr)

    def test_installation_taken(self):
        v = self.version
        cases = [
            ("GnuCOBOL_ROOT", f"{self.major}.{self.minor}", [f"-DGnuCOBOL_ROOT={self.prefix}"], None, self.prefix),
            ("GnuCOBOL_ROOT and a range", f"{self.major}.{self.minor}...<{self.major + 1}.0",
             [f"-DGnuCOBOL_ROOT={self.prefix}"], None, self.prefix),
            ("the exact version", f"{v};EXACT", [f"-DGnuCOBOL_ROOT={self.prefix}"], None, self.prefix),
            ("GnuCOBOL_ROOT in the environment", f"{self.major}.{self.minor}", [], self.prefix, self.prefix),
            ("ZORIVEL_COB_PREFIX", f"{self.major}.{self.minor}", [f"-DZORIVEL_COB_PREFIX={self.prefix}"],
             None, self.prefix),
            ("a copy of the installation", f"{self.major}.{self.minor}", [f"-DGnuCOBOL_ROOT={self.copy}"],
             None, self.copy),
            ("the installed ZORIVEL package", "zorivel",
             [f"-DGnuCOBOL_ROOT={self.prefix}", f"-DCMAKE_PREFIX_PATH={self.installed}"], None, self.prefix),
        ]
        for n, (name, find, options, env_root, root) in enumerate(cases):
            with self.subTest(name):
                build, made = self.configure(f"found-{n}", find, *options, env_root=env_root)
                self.assert_found(build, made, root)

    def test_refusals(self):
        older = f"{self.major}.{self.minor - 1}.0"
        cases = [
            ("a newer version asked for", f"{self.major}.{self.minor + 1}", [f"-DGnuCOBOL_ROOT={self.prefix}"],
             f'Found unsuitable version "{self.version}", but required is at least "{self.major}.{self.minor + 1}"'),
            ("a range from a newer version", f"{self.major}.{self.minor + 1}...<{self.major + 1}.0",
             [f"-DGnuCOBOL_ROOT={self.prefix}"],
             f'Found unsuitable version "{self.version}", required range is '
             f'"{self.major}.{self.minor + 1}...<{self.major + 1}.0"'),
            ("a range that ends before it", f"{self.major}.0...<{self.major}.{self.minor}",
             [f"-DGnuCOBOL_ROOT={self.prefix}"], f'Found unsuitable version "{self.version}"'),
            ("headers of an older version named in the cache", f"{self.major}.{self.minor}",
             [f"-DGnuCOBOL_ROOT={self.prefix}", f"-DGnuCOBOL_INCLUDE_DIR={self.older_headers}"],
             f'Found unsuitable version "{older}"'),
        ]
        for n, (name, find, options, expected) in enumerate(cases):
            with self.subTest(name):
                _, made = self.configure(f"refused-{n}", find, *options)
                self.assertNotEqual(made.returncode, 0, made.stdout)
                self.assertIn(expected, " ".join((made.stdout + made.stderr).split()))

    def test_another_root_is_searched_again(self):
        build, made = self.configure("roots", f"{self.major}.{self.minor}", f"-DGnuCOBOL_ROOT={self.copy}")
        self.assert_found(build, made, self.copy)
        build, made = self.configure("roots", f"{self.major}.{self.minor}", f"-DGnuCOBOL_ROOT={self.prefix}")
        self.assert_found(build, made, self.prefix)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("cmake", "prefix", "include-dir", "library", "build", "scratch"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
