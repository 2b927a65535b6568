#!/usr/bin/env python3
"""scripts/gnucobol.sh as concurrent and interrupted runs meet it, without a
network: the mirror is a closed local port, so a run that would fetch stops
there, and what it did before (waiting for the lock, removing leftovers,
choosing a system GnuCOBOL) is what the tests look at. The machine's own
GnuCOBOL is hidden from the script (ZORIVEL_IGNORE_SYSTEM_GNUCOBOL=1) unless a
test puts a cob-config of its own on PATH: a Debian 13 with its gnucobol3 3.2
would otherwise stop every run at step 1.

    provisioning_test.py [unittest arguments]

Needs ZORIVEL_SOURCE_DIR (the project folder).
"""
import fcntl
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import skip  # noqa: E402

SOURCE = os.environ["ZORIVEL_SOURCE_DIR"]
GNUCOBOL_SH = os.path.join(SOURCE, "scripts", "gnucobol.sh")
CLOSED_MIRROR = "http://127.0.0.1:9/debian"


def lib_value(expression):
    """A value of scripts/lib.sh, as the scripts compute it (after Debian's
    build flags for the build machine)."""
    return subprocess.check_output(
        ["bash", "-c", 'source "$1"; debian_buildflags host c p l; printf %s "' + expression + '"',
         "-", os.path.join(SOURCE, "scripts", "lib.sh")], text=True)


# The key that gnucobol.sh stamps its 3.2 prefix with: the tarball's sha256
# and how it was built.
KEY_32 = lib_value('$cob_sha256 $(cob_flags_key "$c" "$p" "$l")')

# A GnuCOBOL installation as small as cob_check can take it for one: a
# libcob.so.4 with the runtime's version function, a cobcrun that calls it and
# a cob-config that names the prefix's lib folder. Built once, copied.
_FAKE = tempfile.TemporaryDirectory()
_LIBCOB = "const char *libcob_version(void) { return \"3.2.0\"; }\n"
_COBCRUN = ("#include <stdio.h>\nconst char *libcob_version(void);\n"
            "int main(void) { printf(\"cobcrun (fake) %s\\n\", libcob_version()); return 0; }\n")


def _fake_binaries():
    lib = os.path.join(_FAKE.name, "libcob.so.4")
    if not os.path.exists(lib):
        for name, text in (("libcob.c", _LIBCOB), ("cobcrun.c", _COBCRUN)):
            with open(os.path.join(_FAKE.name, name), "w") as f:
                f.write(text)
        subprocess.run(["cc", "-shared", "-fPIC", "-Wl,-soname,libcob.so.4", "-o", lib,
                        os.path.join(_FAKE.name, "libcob.c")], check=True)
        subprocess.run(["cc", "-o", os.path.join(_FAKE.name, "cobcrun"), os.path.join(_FAKE.name, "cobcrun.c"),
                        "-L" + _FAKE.name, "-l:libcob.so.4"], check=True)
    return lib, os.path.join(_FAKE.name, "cobcrun")


def fake_gnucobol(prefix):
    lib, cobcrun = _fake_binaries()
    for folder in ("bin", "lib"):
        os.makedirs(os.path.join(prefix, folder), exist_ok=True)
    shutil.copy(lib, os.path.join(prefix, "lib", "libcob.so.4"))
    shutil.copy(cobcrun, os.path.join(prefix, "bin", "cobcrun"))
    with open(os.path.join(prefix, "bin", "cob-config"), "w") as f:
        f.write("#!/bin/sh\ncase $1 in --version) echo 3.2.0 ;; --prefix) echo '%s' ;;"
                " --libs) echo '-L%s/lib -lcob' ;; esac\n" % (prefix, prefix))
    os.chmod(os.path.join(prefix, "bin", "cob-config"), 0o755)


class Cache:
    """A cache folder of its own, and a folder for a fake system cob-config."""

    def __init__(self, test):
        self.tmp = tempfile.TemporaryDirectory()
        test.addCleanup(self.tmp.cleanup)
        self.path = os.path.join(self.tmp.name, "cache")
        self.bin = os.path.join(self.tmp.name, "bin")
        os.makedirs(self.path)
        os.makedirs(self.bin)
        self.system = False

    def prefix(self, name, stamp=None, files=None):
        """A folder of the cache: a working fake GnuCOBOL, or the empty FILES."""
        path = os.path.join(self.path, name)
        if files is None:
            fake_gnucobol(path)
        for f in files or ():
            os.makedirs(os.path.dirname(os.path.join(path, f)), exist_ok=True)
            open(os.path.join(path, f), "w").close()
        if stamp is not None:
            with open(os.path.join(path, ".complete"), "w") as f:
                f.write(stamp + "\n")
        return path

    def system_cob_config(self, version, prefix="/opt/system-gnucobol"):
        script = os.path.join(self.bin, "cob-config")
        with open(script, "w") as f:
            f.write("#!/bin/sh\ncase $1 in --version) echo '%s' ;; --prefix) echo '%s' ;; esac\n"
                    % (version, prefix))
        os.chmod(script, 0o755)
        self.system = True

    def environment(self, unset=(), **env):
        """The environment of a run of the scripts in this cache."""
        environment = dict(os.environ, ZORIVEL_CACHE=self.path, ZORIVEL_MIRROR=CLOSED_MIRROR,
                           PATH=self.bin + os.pathsep + os.environ["PATH"])
        environment.pop("ZORIVEL_IGNORE_SYSTEM_GNUCOBOL", None)
        if not self.system:
            environment["ZORIVEL_IGNORE_SYSTEM_GNUCOBOL"] = "1"
        environment.update(env)
        for name in unset:
            environment.pop(name, None)
        return environment

    def run(self, *args, script=GNUCOBOL_SH, cwd=None, unset=(), **env):
        return subprocess.run(["bash", script, *args], env=self.environment(unset, **env), cwd=cwd,
                              capture_output=True, text=True, timeout=120)

    def hold(self, relative, lockf=False):
        """Locks a file of the cache as another process would (flock, or the
        fcntl lock that apt takes); returns the descriptor."""
        path = os.path.join(self.path, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        fd = os.open(path, os.O_RDWR | os.O_CREAT)
        (fcntl.lockf if lockf else fcntl.flock)(fd, fcntl.LOCK_EX)
        return fd


def last_line(text):
    lines = text.splitlines()
    return lines[-1] if lines else ""


class SystemGnuCOBOL(unittest.TestCase):
    """A cob-config on PATH is used only when it is of the 3.x line from 3.2 on."""

    def test_versions(self):
        for version, taken in [("3.2.0", True), ("3.3-dev.0", True), ("3.10.1", True),
                               ("3.1.2.0", False), ("3.1-rc1", False), ("4.0.0", False),
                               ("4.0-early-dev.0", False), ("2.2.0", False), ("", False),
                               ("unknown", False)]:
            with self.subTest(version=version):
                cache = Cache(self)
                built = cache.prefix("gnucobol-3.2", stamp=KEY_32)
                cache.system_cob_config(version)
                run = cache.run()
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(last_line(run.stdout),
                                 "/opt/system-gnucobol" if taken else built, run.stderr)

    def test_the_setting_passes_over_a_supported_one(self):
        cache = Cache(self)
        built = cache.prefix("gnucobol-3.2", stamp=KEY_32)
        cache.system_cob_config("3.2.0")
        run = cache.run(ZORIVEL_IGNORE_SYSTEM_GNUCOBOL="1")
        self.assertEqual((run.returncode, last_line(run.stdout)), (0, built), run.stderr)
        self.assertNotIn("using the system GnuCOBOL", run.stderr)

    def test_multiarch_never_takes_the_system_one(self):
        cache = Cache(self)
        built = cache.prefix("gnucobol-3.2-multiarch",
                             stamp=KEY_32 + " libdir=lib/" + subprocess.check_output(
                                 ["gcc", "-dumpmachine"], text=True).strip())
        cache.system_cob_config("3.2.0")
        run = cache.run("--multiarch")
        self.assertEqual((run.returncode, last_line(run.stdout)), (0, built), run.stderr)


class Lock(unittest.TestCase):
    """Runs that fetch or build hold the cache's lock; a finished prefix needs none."""

    def test_a_finished_prefix_is_handed_out_while_another_run_holds_the_lock(self):
        cache = Cache(self)
        built = cache.prefix("gnucobol-3.2", stamp=KEY_32)
        fd = cache.hold(".lock")
        self.addCleanup(os.close, fd)
        run = cache.run(ZORIVEL_LOCK_TIMEOUT="1")
        self.assertEqual((run.returncode, last_line(run.stdout)), (0, built), run.stderr)

    def test_a_run_that_must_build_waits_and_says_for_what(self):
        cache = Cache(self)
        fd = cache.hold(".lock")
        self.addCleanup(os.close, fd)
        run = cache.run(ZORIVEL_LOCK_TIMEOUT="1")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "")
        self.assertIn("waiting for another run that uses the cache folder", run.stderr)
        self.assertIn("has held %s/.lock for 1 s" % cache.path, run.stderr)

    def test_the_waiting_run_goes_on_when_the_lock_is_released(self):
        cache = Cache(self)
        fd = cache.hold(".lock")
        # The lock is given up once the run says that it waits, however
        # long the run takes to get there on a loaded machine.
        with subprocess.Popen(["bash", GNUCOBOL_SH], env=cache.environment(ZORIVEL_LOCK_TIMEOUT="60"),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as run:
            stderr = []
            for line in run.stderr:
                stderr.append(line)
                if "waiting for another run that uses the cache folder" in line:
                    break
            os.close(fd)
            stderr += run.stderr.readlines()
            stdout = run.stdout.read()
            run.wait(timeout=120)
        stderr = "".join(stderr)
        self.assertIn("waiting for another run that uses the cache folder", stderr)
        # Past the lock it fetches, which the closed mirror stops.
        self.assertIn("fetching the trixie source of gnucobol3", stderr)
        self.assertEqual((run.returncode, stdout), (1, ""), stderr)


class Leftovers(unittest.TestCase):
    """The run that takes the lock removes what killed runs left, and only that."""

    def test_build_folders_and_unfinished_prefixes_are_removed(self):
        cache = Cache(self)
        killed_build = cache.prefix("build.Ab12Cd", files=("gnucobol-3.2/configure", "stage/x"))
        half_install = cache.prefix("gnucobol-3.2", files=("bin/cobc", "lib/libcob.so"))
        other = cache.prefix("gnucobol-3.3-dev", stamp="another key")
        run = cache.run()
        self.assertEqual(run.returncode, 1)  # the closed mirror
        self.assertFalse(os.path.exists(killed_build), run.stderr)
        self.assertFalse(os.path.exists(half_install), run.stderr)
        self.assertIn("removing %s, left by an interrupted run" % killed_build, run.stderr)
        self.assertTrue(os.path.exists(os.path.join(other, ".complete")), run.stderr)

    def test_a_prefix_stamped_for_other_sources_is_not_trusted(self):
        cache = Cache(self)
        stale = cache.prefix("gnucobol-3.2", stamp="0" * 64)
        run = cache.run()
        self.assertNotIn(stale, run.stdout)
        self.assertFalse(os.path.exists(stale), run.stderr)

    def test_a_corrupt_cached_tarball_is_fetched_again(self):
        cache = Cache(self)
        cache.prefix("apt/src", files=("gnucobol3_3.2.orig.tar.xz",))
        run = cache.run()
        self.assertIn("fetching the trixie source of gnucobol3", run.stderr)
        self.assertEqual((run.returncode, run.stdout), (1, ""))


class AptFailures(unittest.TestCase):
    """A failed fetch says what failed."""

    def test_unreachable_mirror(self):
        run = Cache(self).run()
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertIn("the mirror %s cannot be reached" % CLOSED_MIRROR, run.stderr)
        self.assertNotIn("deb-src", last_line(run.stderr))

    def test_apt_lock_held_by_another_process(self):
        cache = Cache(self)
        fd = cache.hold("apt/trixie/lists/lock", lockf=True)
        self.addCleanup(os.close, fd)
        run = cache.run()
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertIn("an apt lock is held by another process", run.stderr)
        self.assertNotIn("mirror", last_line(run.stderr))


# sudo as a rule gives it, without a password: FAKE_SUDO_ALLOWS names the one
# command it runs (or none); -l asks whether a command is allowed. What it
# would run is written to FAKE_SUDO_LOG, not run.
FAKE_SUDO = r'''#!/bin/sh
[ "$1" = -n ] || { echo "sudo: a terminal is required" >&2; exit 1; }
shift
list=false
[ "$1" = -l ] && { list=true; shift; }
[ "$1" = "$FAKE_SUDO_ALLOWS" ] || { echo "sudo: a password is required" >&2; exit 1; }
$list && exit 0
echo "$*" >>"$FAKE_SUDO_LOG"
'''


class Sudo(unittest.TestCase):
    """deps.sh as a user who is not root (id is stood in for) installs what
    is missing through sudo when sudo lets it run apt-get without a password,
    asking sudo about those very commands; otherwise it stops with the one
    line for root."""

    def test_what_sudo_allows(self):
        package = "zorivel-test-not-a-package"
        install = "apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends " + package
        for allows, status, ran, message in [
            ("apt-get", 0, ["apt-get update -q", install], "deps.sh: installing %s\n" % package),
            ("env", 1, [], "deps.sh: error: these packages are missing and this user cannot install them (not "
                           "root, and sudo does not let it run apt-get without a password); as root run: "
                           "apt-get install %s\n" % package),
            ("", 1, [], "as root run: apt-get install %s\n" % package),
        ]:
            with self.subTest(allows=allows):
                cache = Cache(self)
                for name, text in (("sudo", FAKE_SUDO), ("id", "#!/bin/sh\necho 1000\n")):
                    with open(os.path.join(cache.bin, name), "w") as f:
                        f.write(text)
                    os.chmod(os.path.join(cache.bin, name), 0o755)
                log = os.path.join(cache.tmp.name, "sudo.log")
                run = cache.run(package, script=os.path.join(SOURCE, "scripts", "deps.sh"),
                                FAKE_SUDO_ALLOWS=allows, FAKE_SUDO_LOG=log, ZORIVEL_DEPS="run")
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertTrue(run.stderr.endswith(message), run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                with open(log) if os.path.exists(log) else io.StringIO() as f:
                    self.assertEqual(f.read().splitlines(), ran)


# dpkg-query as deps.sh asks it, for a machine that lacks the packages of
# FAKE_MISSING and has every other.
FAKE_DPKG_QUERY = r'''#!/bin/sh
for package; do :; done
case " $FAKE_MISSING " in *" $package "*) exit 1 ;; esac
echo "install ok installed"
'''

# apt-get and sudo that only say they were run.
FAKE_RECORDER = r'''#!/bin/sh
echo "$(basename "$0") $*" >>"$FAKE_LOG"
'''


class DepsCheck(unittest.TestCase):
    """deps.sh --check names what is missing, one a line, and runs neither
    apt-get nor sudo, as root or not."""

    def test_what_is_missing_is_listed_and_nothing_installed(self):
        extra = "zorivel-test-not-a-package"
        for what, args, uid, absent, status, listed in [
            ("nothing missing", ["--check", "--run"], "0", "", 0, []),
            ("a package of the set, as root", ["--check", "--run"], "0", "make", 1, ["make"]),
            ("options in the other order", ["--run", "--check"], "0", "make", 1, ["make"]),
            ("the set and one named, not root", ["--check", "--run", extra], "1000", "cmake " + extra,
             1, ["cmake", extra]),
            ("a package of the test set only", ["--check", "--test"], "0", "valgrind", 1, ["valgrind"]),
            ("not of the run set", ["--check", "--run"], "0", "valgrind", 0, []),
            ("the set from ZORIVEL_DEPS", ["--check"], "0", "lintian", 1, ["lintian"]),
        ]:
            with self.subTest(what):
                cache = Cache(self)
                for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_RECORDER),
                                   ("sudo", FAKE_RECORDER), ("id", "#!/bin/sh\necho %s\n" % uid)):
                    with open(os.path.join(cache.bin, name), "w") as f:
                        f.write(text)
                    os.chmod(os.path.join(cache.bin, name), 0o755)
                log = os.path.join(cache.tmp.name, "ran.log")
                run = cache.run(*args, script=os.path.join(SOURCE, "scripts", "deps.sh"),
                                FAKE_MISSING=absent, FAKE_LOG=log, ZORIVEL_DEPS="test")
                self.assertEqual((run.returncode, run.stdout.splitlines()), (status, listed), run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertFalse(os.path.exists(log), "deps.sh --check ran apt-get or sudo")


if __name__ == "__main__":
    skip.main()
