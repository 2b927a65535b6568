#!/usr/bin/env python3
"""What the provisioning scripts hand out, and what they refuse: damaged
prefixes, fetched files that miss their pins, runtimes that cannot be had
against steps that failed, unusual folders and settings (one build of the
module in such folders), and a cache folder that fills up. No network (the
mirror is a closed local port) and no GnuCOBOL build: the prefixes are the
small fakes of provisioning_test.py, and the full-disk cases unpack the real
pinned files, copied from the cache of the build's own GnuCOBOL 3.2, into a
small tmpfs.

    handout_test.py [unittest arguments]

Needs ZORIVEL_SOURCE_DIR (the project folder); ZORIVEL_TEST_COB_PREFIX (the
build's GnuCOBOL prefix) for the full-disk cases. Nothing is installed: the
build in unusual folders skips, naming them, where packages of the build are
missing (deps.sh --check).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import mounts  # noqa: E402
import skip  # noqa: E402
import sources  # noqa: E402

from provisioning_test import CLOSED_MIRROR, KEY_32, SOURCE, Cache, fake_gnucobol, last_line

SCRIPTS = os.path.join(SOURCE, "scripts")
DEPS_SH = os.path.join(SCRIPTS, "deps.sh")
RUNTIMES_SH = os.path.join(SCRIPTS, "runtimes.sh")
UNAVAILABLE = 77


def on_debian12_amd64():
    try:
        with open("/etc/os-release") as f:
            bookworm = "VERSION_CODENAME=bookworm\n" in f.read()
        arch = subprocess.check_output(["dpkg", "--print-architecture"], text=True).strip()
    except (OSError, subprocess.CalledProcessError):
        return False
    return bookworm and arch == "amd64"


class Damaged(unittest.TestCase):
    """A stamped prefix that no longer works is removed and made again, with
    the reason said, never handed out."""

    def damage_cases(self):
        def truncate(size):
            def damage(prefix):
                with open(os.path.join(prefix, "lib", "libcob.so.4"), "r+b") as f:
                    f.truncate(size)
            return damage

        def write_cob_config(text):
            def damage(prefix):
                with open(os.path.join(prefix, "bin", "cob-config"), "w") as f:
                    f.write(text)
            return damage

        return [
            ("libcob cut short", truncate(600), "its libcob does not load"),
            ("libcob emptied", truncate(0), "its libcob does not load"),
            # The loader then takes the system's libcob.so.4 (Debian 12's) or none.
            ("libcob removed", lambda p: os.remove(os.path.join(p, "lib", "libcob.so.4")),
             "libcob"),
            ("cob-config removed", lambda p: os.remove(os.path.join(p, "bin", "cob-config")),
             "its cob-config does not run"),
            ("cob-config fails", write_cob_config("#!/bin/sh\nexit 3\n"), "its cob-config does not run"),
            ("cob-config names no library folder",
             write_cob_config("#!/bin/sh\ncase $1 in --version) echo 3.2.0 ;; --libs) echo -lcob ;; esac\n"),
             "its cob-config names no library folder"),
        ]

    def test_a_working_prefix_is_handed_out(self):
        cache = Cache(self)
        prefix = cache.prefix("gnucobol-3.2", stamp=KEY_32)
        run = cache.run()
        self.assertEqual((run.returncode, run.stdout), (0, prefix + "\n"), run.stderr)

    def test_damaged_prefixes(self):
        for what, damage, reason in self.damage_cases():
            with self.subTest(what):
                cache = Cache(self)
                prefix = cache.prefix("gnucobol-3.2", stamp=KEY_32)
                damage(prefix)
                run = cache.run()
                # Removed under the lock, then made again: the closed mirror stops that.
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertIn("removing %s: it is damaged (" % prefix, run.stderr)
                self.assertIn(reason, run.stderr.split("it is damaged (", 1)[1].split("\n", 1)[0])
                self.assertIn("fetching the trixie source of gnucobol3", run.stderr)
                self.assertFalse(os.path.exists(prefix), run.stderr)


class Fetched(unittest.TestCase):
    """What apt-get source left is checked against the pins, and a miss names
    the file that was expected. apt-get is stood in for by a function that
    leaves what a changed source package would."""

    def fetch(self, cache, leaves):
        script = r'''
source "$1"
leaves=$2
apt_mirror() { echo http://mirror.invalid/debian; }
apt_private() { :; }
apt_run() { local a; for a; do [[ $a != source ]] || eval "$leaves"; done; }
fetch_cob_source "$ZORIVEL_CACHE"
'''
        return subprocess.run(["bash", "-c", script, "gnucobol.sh", os.path.join(SCRIPTS, "lib.sh"), leaves],
                              env=dict(os.environ, ZORIVEL_CACHE=cache.path), cwd=cache.tmp.name,
                              capture_output=True, text=True, timeout=60)

    def test_what_apt_left(self):
        for what, leaves, message in [
            ("a tarball of another name", "echo x >gnucobol3_3.2.1.orig.tar.xz",
             "apt-get source gnucobol3=3.2-3 gave no gnucobol3_3.2.orig.tar.xz in {src} (the package's files are "
             "named otherwise now; it holds: gnucobol3_3.2.1.orig.tar.xz)"),
            ("other bytes", "echo x >gnucobol3_3.2.orig.tar.xz",
             "{src}/gnucobol3_3.2.orig.tar.xz does not have the pinned sha256 " + KEY_32.split()[0] +
             " (its sha256 is 73cb3858a687a8494ca3323053016282f3dad39d42cf62ca4e79dda2aac7d9ac)"),
        ]:
            with self.subTest(what):
                cache = Cache(self)
                run = self.fetch(cache, leaves)
                src = os.path.join(cache.path, "apt", "src")
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(message.format(src=src), last_line(run.stderr))
                self.assertEqual(sorted(os.listdir(cache.tmp.name)), ["bin", "cache"])


class Runtimes(unittest.TestCase):
    """runtimes.sh: a runtime that cannot be had here is an empty value; a
    step that failed is a failure of the whole run, with nothing printed for it."""

    def run_runtimes(self, cache, *args, snapshots):
        return cache.run(*args, script=RUNTIMES_SH, ZORIVEL_RUNTIMES_DIR=snapshots)

    def test_no_snapshot_is_unavailable(self):
        cache = Cache(self)
        empty = os.path.join(cache.tmp.name, "snapshots")
        os.makedirs(empty)
        for runtime in ("3.3-dev", "4.0-dev"):
            with self.subTest(runtime):
                run = self.run_runtimes(cache, runtime, snapshots=empty)
                self.assertEqual((run.returncode, run.stdout), (UNAVAILABLE, ""), run.stderr)
                self.assertIn("no gnucobol-%s.tar.xz in %s" % (runtime, empty), run.stderr)

    def test_a_failed_step_is_no_skip(self):
        cache = Cache(self)
        snapshots = os.path.join(cache.tmp.name, "snapshots")
        os.makedirs(snapshots)
        with open(os.path.join(snapshots, "gnucobol-3.3-dev.tar.xz"), "wb") as f:
            f.write(b"not the pinned snapshot")
        with open(os.path.join(snapshots, "SHA256SUMS"), "w") as f:
            f.write("0" * 64 + "  gnucobol-3.3-dev.tar.xz\n")
        run = self.run_runtimes(cache, "--cmake-args", snapshots=snapshots)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertNotIn("ZORIVEL_RUNTIME_3_3", run.stdout)
        self.assertIn("does not list gnucobol-3.3-dev.tar.xz", run.stderr)
        self.assertIn("runtimes.sh: error: the runtime 3.3-dev could not be provided", run.stderr)
        self.assertEqual(os.listdir(cache.path), [".lock"], run.stderr)

    def test_cmake_args_stop_at_the_first_failure(self):
        cache = Cache(self)
        empty = os.path.join(cache.tmp.name, "snapshots")
        os.makedirs(empty)
        run = self.run_runtimes(cache, "--cmake-args", snapshots=empty)
        expected = ["-DZORIVEL_RUNTIME_3_3=", "-DZORIVEL_RUNTIME_4_0="]
        if not on_debian12_amd64():
            expected.append("-DZORIVEL_RUNTIME_3_1=")
        # The next one must be fetched, and the closed mirror fails that.
        self.assertEqual((run.returncode, run.stdout.splitlines()), (1, expected), run.stderr)
        self.assertIn("cannot be reached", run.stderr)
        self.assertIn("could not be provided", last_line(run.stderr))


class Paths(unittest.TestCase):
    """Cache folders, HOME and script paths that work, and those that are
    refused with the reason, with nothing made."""

    def test_cache_folders_that_a_gnucobol_build_cannot_take(self):
        for name in ("with space", "quote'd", 'double"quote', "semi;colon", "co:lon", "dollar$HOME"):
            with self.subTest(name):
                cache = Cache(self)
                path = os.path.join(cache.tmp.name, name, "cache")
                run = cache.run(ZORIVEL_CACHE=path)
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertIn("the cache folder '%s' has a character that GnuCOBOL's build does not take" % path,
                              run.stderr)
                self.assertFalse(os.path.exists(path))

    def test_home(self):
        for what, env, unset, reason in [
            ("empty", {"HOME": ""}, ("ZORIVEL_CACHE", "XDG_CACHE_HOME"), "HOME is empty or not set"),
            ("unset", {}, ("HOME", "ZORIVEL_CACHE", "XDG_CACHE_HOME"), "HOME is empty or not set"),
            ("relative", {"HOME": "home"}, ("ZORIVEL_CACHE", "XDG_CACHE_HOME"),
             "HOME is not an absolute path (home)"),
        ]:
            with self.subTest(what):
                cache = Cache(self)
                run = cache.run(cwd=cache.tmp.name, unset=unset, **env)
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertIn(reason + ", so there is no cache folder; set ZORIVEL_CACHE", run.stderr)
                self.assertEqual(sorted(os.listdir(cache.tmp.name)), ["bin", "cache"])

    def test_without_home_a_system_gnucobol_is_still_taken(self):
        cache = Cache(self)
        cache.system_cob_config("3.2.0")
        run = cache.run(HOME="", unset=("ZORIVEL_CACHE", "XDG_CACHE_HOME"))
        self.assertEqual((run.returncode, run.stdout), (0, "/opt/system-gnucobol\n"), run.stderr)

    def test_a_home_with_a_space(self):
        cache = Cache(self)
        home = os.path.join(cache.tmp.name, "a home")
        run = cache.run(HOME=home, unset=("ZORIVEL_CACHE", "XDG_CACHE_HOME"))
        self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
        self.assertIn("the cache folder '%s/.cache/zorivel' has a character" % home, run.stderr)
        self.assertIn("set ZORIVEL_CACHE", run.stderr)
        self.assertFalse(os.path.exists(home))

    def test_leading_dashes(self):
        """A relative cache folder and a script path that start with '-'."""
        cache = Cache(self)
        clone = os.path.join(cache.tmp.name, "-clone")
        shutil.copytree(SCRIPTS, os.path.join(clone, "scripts"))
        prefix = os.path.join(cache.tmp.name, "-cache", "gnucobol-3.2")
        fake_gnucobol(prefix)
        with open(os.path.join(prefix, ".complete"), "w") as f:
            f.write(KEY_32 + "\n")
        run = subprocess.run(["bash", "--", "-clone/scripts/gnucobol.sh"], cwd=cache.tmp.name,
                             env=dict(os.environ, ZORIVEL_CACHE="-cache", ZORIVEL_MIRROR=CLOSED_MIRROR,
                                      ZORIVEL_IGNORE_SYSTEM_GNUCOBOL="1"),
                             capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stdout), (0, prefix + "\n"), run.stderr)

    def test_a_clone_folder_with_a_list_separator(self):
        cache = Cache(self)
        clone = os.path.join(cache.tmp.name, "a;b")
        shutil.copytree(SCRIPTS, os.path.join(clone, "scripts"))
        run = cache.run(script=os.path.join(clone, "scripts", "build.sh"), cwd=cache.tmp.name)
        self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
        self.assertIn("the folder '%s' has a ';', which CMake cannot take in a path" % clone, run.stderr)
        self.assertEqual(sorted(os.listdir(cache.tmp.name)), ["a;b", "bin", "cache"])

    def test_numeric_settings(self):
        """Refused before anything is done, with the one line that says why."""
        jobs = "ZORIVEL_JOBS must be a number of jobs from 1 on, not '%s'"
        seconds = "ZORIVEL_LOCK_TIMEOUT must be a number of seconds, not '%s'"
        for name, value, message in [("ZORIVEL_JOBS", "0", jobs), ("ZORIVEL_JOBS", "many", jobs),
                                     ("ZORIVEL_JOBS", "-3", jobs), ("ZORIVEL_JOBS", "2 4", jobs),
                                     ("ZORIVEL_LOCK_TIMEOUT", "10m", seconds),
                                     ("ZORIVEL_LOCK_TIMEOUT", "-1", seconds),
                                     ("ZORIVEL_LOCK_TIMEOUT", "1.5", seconds)]:
            with self.subTest(name=name, value=value):
                run = Cache(self).run(**{name: value})
                self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
                self.assertEqual(run.stderr, "gnucobol.sh: error: %s\n" % (message % value))


class PathsBuild(unittest.TestCase):
    """One build of the module from a clone in unusual folders, with what
    this machine has (it skips where packages or a GnuCOBOL would have to
    be fetched)."""

    def test_build_and_install_in_folders_with_spaces_and_leading_dashes(self):
        """build.sh from a clone, into a build folder and then an install
        prefix, each named with a leading '-' and a space (the module and the
        inspector only; the prefix is the one this environment's cache has)."""
        deps = subprocess.run(["bash", DEPS_SH, "--check", "--run"], capture_output=True, text=True, timeout=120)
        if deps.returncode == 1 and deps.stdout.strip():
            skip.case("the build needs packages that are missing here: " + " ".join(deps.stdout.split()))
        self.assertEqual(deps.returncode, 0, deps.stderr)
        have = subprocess.run(["bash", os.path.join(SCRIPTS, "gnucobol.sh")], capture_output=True, text=True,
                              env=dict(os.environ, ZORIVEL_MIRROR=CLOSED_MIRROR), timeout=120)
        if have.returncode != 0:
            skip.case("scripts/gnucobol.sh has no GnuCOBOL 3.2 at hand here without fetching: "
                      + last_line(have.stderr))
        with tempfile.TemporaryDirectory() as tmp:
            clone = os.path.join(tmp, "-a clone", "zorivel")
            sources.copy(SOURCE, clone)
            build, prefix = os.path.join(tmp, "-the build"), os.path.join(tmp, "-an install", "prefix")
            # The run set, which deps.sh --check found installed: the build
            # installs nothing.
            env = dict(os.environ, ZORIVEL_BUILD=build, ZORIVEL_MIRROR=CLOSED_MIRROR, ZORIVEL_DEPS="run")
            for command in (["bash", "--", "-a clone/zorivel/scripts/build.sh", "-DZORIVEL_TESTS=OFF",
                             "-DZORIVEL_BENCH=OFF"],
                            ["cmake", "--install", build, "--prefix", prefix]):
                run = subprocess.run(command, cwd=tmp, env=env, capture_output=True, text=True, timeout=600)
                self.assertEqual(run.returncode, 0, run.stderr[-3000:])
            for installed in ("lib/zorivel/ZORIVEL.so", "bin/zorivel-inspect", "share/zorivel/copy/COMMONMEMORY.cpy"):
                self.assertTrue(os.path.isfile(os.path.join(prefix, installed)), installed)


def build_cache():
    """The cache folder of the build's GnuCOBOL 3.2, when scripts/gnucobol.sh made it."""
    prefix = os.environ.get("ZORIVEL_TEST_COB_PREFIX", "")
    if os.path.basename(prefix) != "gnucobol-3.2" or not os.path.exists(os.path.join(prefix, ".complete")):
        return None
    return os.path.dirname(prefix)


TARBALL = "apt/src/gnucobol3_3.2.orig.tar.xz"
DEBS = "apt-bookworm/debs"


class TmpfsCache:
    """A cache folder on a tmpfs too small for the step: one line that names
    the step and the full folder, nothing handed out, nothing left."""

    def setUp(self):
        refused = whole_group_refusal()
        if refused:
            skip.case(*refused)
        self.source = build_cache()
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def need(self, *relative):
        for r in relative:
            if not os.path.exists(os.path.join(self.source, r)):
                skip.case("%s is not in %s" % (r, self.source))

    def run_in_tmpfs(self, size, seeds, command, fill=False):
        """Runs COMMAND with ZORIVEL_CACHE on a new tmpfs of SIZE holding
        copies of SEEDS (paths relative to the build's cache); returns the
        run and the cache's top-level entries afterwards."""
        mount = os.path.join(self.tmp.name, "mnt")
        os.makedirs(mount)
        out, err, listing = (os.path.join(self.tmp.name, n) for n in ("out", "err", "listing"))
        script = r'''
set -e
mount -t tmpfs -o "size=$1" zorivel-test "$2"
cache=$2/cache source=$3 out=$4 err=$5 listing=$6 fill=$7
shift 7
mkdir "$cache"
while [ "$1" != -- ]; do
  mkdir -p "$cache/$(dirname "$1")"; cp -a "$source/$1" "$cache/$1"; shift
done
shift
[ "$fill" = 0 ] || head -c 64M /dev/zero >"$cache/filler" 2>/dev/null || true
rc=0
ZORIVEL_CACHE=$cache "$@" >"$out" 2>"$err" || rc=$?
(cd "$cache" && find . -mindepth 1 -maxdepth 1 ! -name filler ! -name apt ! -name apt-bookworm | sort) >"$listing"
exit $rc
'''
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "-",
                              size, mount, self.source, out, err, listing, "1" if fill else "0",
                              *seeds, "--", *command],
                             env=dict(os.environ, ZORIVEL_MIRROR=CLOSED_MIRROR, ZORIVEL_RUNTIMES_DIR=self.tmp.name),
                             capture_output=True, text=True, timeout=240)
        with open(out) as f:
            stdout = f.read()
        with open(err) as f:
            stderr = f.read()
        with open(listing) as f:
            left = f.read().split()
        return run.returncode, stdout, stderr + run.stderr, left

    def assert_one_line(self, stderr, step, cache_left):
        errors = [line for line in stderr.splitlines() if ": error: " in line]
        self.assertTrue(errors, stderr)
        self.assertRegex(errors[0], r"^\S+\.sh: error: %s.*: no space left in the cache folder \S+/mnt/cache$" % step,
                         stderr)
        self.assertNotIn("build.", " ".join(cache_left), stderr)


class DiskFull(TmpfsCache, unittest.TestCase):
    """The steps of the pinned GnuCOBOL 3.2's private build."""

    def test_unpacking_the_gnucobol_tarball(self):
        self.need(TARBALL)
        rc, out, err, left = self.run_in_tmpfs("8m", [TARBALL], ["bash", os.path.join(SCRIPTS, "gnucobol.sh")])
        self.assertEqual((rc, out), (1, ""), err)
        self.assert_one_line(err, "unpacking gnucobol3_3.2.orig.tar.xz into ", left)
        self.assertLess(len(err.splitlines()), 5, err)
        self.assertEqual(left, ["./.lock"], err)

    def test_fetching_into_a_full_cache(self):
        rc, out, err, left = self.run_in_tmpfs("1m", [], ["bash", os.path.join(SCRIPTS, "gnucobol.sh")], fill=True)
        self.assertEqual((rc, out), (1, ""), err)
        self.assert_one_line(err, "", left)
        self.assertNotIn("Unable to locate", err.splitlines()[-1])


DEBIAN12_ONLY = "Debian 12's 3.1.2 is provided on Debian 12 (amd64) only"


@skip.unless(on_debian12_amd64(), DEBIAN12_ONLY, anywhere=True)
class DiskFullDebian12(TmpfsCache, unittest.TestCase):
    """The steps that unpack Debian 12's packages of GnuCOBOL 3.1.2."""

    def test_a_runtime_that_fills_the_cache_is_not_printed(self):
        """runtimes.sh --cmake-args: Debian 12's 3.1.2 fits, the 3.2 unpacked
        for the multiarch prefix does not."""
        self.need(TARBALL, DEBS)
        rc, out, err, left = self.run_in_tmpfs("16m", [TARBALL, DEBS], ["bash", RUNTIMES_SH, "--cmake-args"])
        self.assertEqual(rc, 1, err)
        self.assertNotIn("ZORIVEL_RUNTIME_MULTIARCH", out)
        self.assertIn("-DZORIVEL_RUNTIME_4_0=\n", out)
        self.assert_one_line(err, "unpacking gnucobol3_3.2.orig.tar.xz into ", left)
        self.assertNotIn("./gnucobol-3.2-multiarch", left)

    def test_unpacking_debian12_packages(self):
        self.need(DEBS)
        rc, out, err, left = self.run_in_tmpfs("3m", [DEBS], ["bash", RUNTIMES_SH, "3.1.2-debian12"])
        self.assertEqual((rc, out), (1, ""), err)
        self.assert_one_line(err, r"unpacking \S+\.deb into ", left)
        self.assertEqual(left, ["./.lock"], err)


def whole_group_refusal():
    """Why none of the full-disk cases can run here, and whether that holds
    on any system of this kind (anywhere), or None. Root alone
    mounts; a build against a GnuCOBOL that the system has (Debian 13's
    gnucobol3) or that the user gave has no cache of pinned files to copy."""
    reason = mounts.refusal()
    if reason is not None:
        return reason, os.geteuid() != 0
    if build_cache() is None:
        prefix = os.environ.get("ZORIVEL_TEST_COB_PREFIX", "")
        return ("the build's GnuCOBOL is not a 3.2 prefix of scripts/gnucobol.sh, whose cache holds the pinned "
                "tarball (ZORIVEL_TEST_COB_PREFIX=%s)" % prefix, os.path.basename(prefix) != "gnucobol-3.2")
    return None


if __name__ == "__main__":
    if sys.argv[1:] == ["DiskFullDebian12"] and not on_debian12_amd64():
        skip.exit(DEBIAN12_ONLY, anywhere=True)
    refused = whole_group_refusal() if sys.argv[1:] in (["DiskFull"], ["DiskFullDebian12"]) else None
    if refused:
        skip.exit(*refused)
    skip.main()
