#!/usr/bin/env python3
"""scripts/package.sh as users run it: at once in one clone, for another
user's HOME and cache folder, ended half-way, into a full folder, and with
settings it must take as they are or refuse.

    package_runs.py Runs|Interrupted|FullOutdir|Refusals
                    --source DIR --packages DIR --work DIR --cob-prefix DIR

--packages: the files of package.build (same sources and commit), which a
run for another user must repeat byte for byte. --work: the folder in which
the runs make their work folders (as in one clone). --cob-prefix: the
GnuCOBOL prefix the packages are built against, copied into another cache
folder for the other user's run.
"""
import argparse
import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import mounts  # noqa: E402

ARGS = None
# Special to sed, to a shell and to bash's own replacement: taken as they are.
MAINTAINER = r"Billing & Ops / R\D \1 $HOME <ops@example.org>"


def package_sh():
    return os.path.join(ARGS.source, "scripts", "package.sh")


def start(out, work=None, **env):
    return subprocess.Popen(["bash", package_sh(), out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=dict(os.environ, ZORIVEL_PACKAGE_WORK=work or ARGS.work, **env))


def finish(process, timeout=900):
    out, err = process.communicate(timeout=timeout)
    return process.returncode, out, err


def deb_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True,
                          check=True).stdout.rstrip("\n")


def deb_file(deb, path, scratch):
    root = os.path.join(scratch, "x")
    shutil.rmtree(root, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    with open(os.path.join(root, path), "rb") as f:
        return f.read()


class Case(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zorivel-package-runs-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def assert_nothing_under_a_final_name(self, out, stderr):
        self.assertEqual(sorted(os.listdir(out)), [], stderr)


class Runs(Case):
    """Two runs at once in one clone, one as another user would (HOME with a
    space, another cache folder), one with a maintainer full of characters
    that a substitution could take for its own."""

    def other_cache(self):
        cache = os.path.join(self.scratch, "other-cache")
        os.makedirs(cache)
        if os.path.exists(os.path.join(ARGS.cob_prefix, ".complete")):
            # A copy of the prefix the build uses: the same files at another path.
            subprocess.run(["cp", "-a", ARGS.cob_prefix, os.path.join(cache, os.path.basename(ARGS.cob_prefix))],
                           check=True)
        return cache

    def test_at_once_for_two_users(self):
        home = os.path.join(self.scratch, "another home")
        os.makedirs(home)
        other, special = (os.path.join(self.scratch, n) for n in ("other-user", "special"))
        cache = self.other_cache()
        work = os.path.join(ARGS.work, "runs")  # the two runs' own, as in one clone
        # package.build's SOURCE_DATE_EPOCH (every member of its archive has that
        # time), should a commit have come since.
        archive = next(os.path.join(ARGS.packages, n) for n in os.listdir(ARGS.packages) if n.endswith(".tar.gz"))
        with tarfile.open(archive) as members:
            epoch = str(int(members.getmembers()[0].mtime))
        first = start(other, work, HOME=home, ZORIVEL_CACHE=cache, SOURCE_DATE_EPOCH=epoch)
        time.sleep(2)  # the second starts while the first builds
        second = start(special, work, ZORIVEL_MAINTAINER=MAINTAINER)
        results = [finish(first), finish(second)]
        for (rc, _, err), name in zip(results, ("other user", "maintainer")):
            self.assertEqual(rc, 0, f"{name}: {err[-3000:]}")

        for name in sorted(os.listdir(ARGS.packages)):
            with self.subTest(package=name):
                with open(os.path.join(ARGS.packages, name), "rb") as a, open(os.path.join(other, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(),
                                    f"{name} differs between the two users' runs (GnuCOBOL in "
                                    f"{ARGS.cob_prefix} and in {cache})")

        deb = next(os.path.join(special, n) for n in os.listdir(special) if n.endswith(".deb"))
        self.assertEqual(deb_field(deb, "Maintainer"), MAINTAINER)
        changelog = gzip.decompress(deb_file(deb, "usr/share/doc/zorivel/changelog.Debian.gz", self.scratch))
        self.assertIn(("\n -- %s  " % MAINTAINER).encode(), changelog)
        copyright_text = deb_file(deb, "usr/share/doc/zorivel/copyright", self.scratch).decode()
        self.assertRegex(copyright_text, r"\nCopyright: \d{4} " + re.escape(MAINTAINER) + "\n")
        self.assertEqual(os.listdir(work), [], "a run left its work folder")


class Interrupted(Case):
    """SIGTERM while the archive is made: the Debian package, complete by
    then, does not appear alone, and no partial archive either."""

    def test_sigterm_in_the_archive_step(self):
        out = os.path.join(self.scratch, "out")
        process = start(out)
        seen = []
        for line in process.stderr:
            seen.append(line)
            if line.startswith("package.sh: building the archive"):
                break
        else:
            self.fail("package.sh ended before the archive step: " + "".join(seen[-30:]))
        process.send_signal(signal.SIGTERM)
        rc, _, err = finish(process)
        self.assertEqual(rc, 143, "".join(seen[-10:]) + err)
        self.assert_nothing_under_a_final_name(out, err)


class FullOutdir(Case):
    """OUTDIR on a tmpfs too small for the Debian package: one line that says
    so, and no file left there."""

    def test_no_space_for_the_deb(self):
        reason = mounts.refusal()
        if reason:
            self.skipTest(reason)
        out = os.path.join(self.scratch, "out")
        os.makedirs(out)
        listing = os.path.join(self.scratch, "listing")
        script = ('mount -t tmpfs -o size=32k zorivel-test "$1" && out=$1 listing=$2 && shift 2 && '
                  '{ rc=0; "$@" || rc=$?; ls -A "$out" >"$listing"; exit $rc; }')
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "-",
                              out, listing, "bash", package_sh(), out],
                             capture_output=True, text=True, timeout=900,
                             env=dict(os.environ, ZORIVEL_PACKAGE_WORK=ARGS.work))
        self.assertEqual(run.returncode, 1, run.stderr[-3000:])
        errors = [line for line in run.stderr.splitlines() if line.startswith("package.sh: error:")]
        self.assertEqual(errors, ["package.sh: error: writing the Debian package into %s: no space left in the "
                                  "output folder %s" % (out, out)], run.stderr[-3000:])
        with open(listing) as f:
            self.assertEqual(f.read(), "", run.stderr[-3000:])


class Refusals(Case):
    """Settings refused before anything is built, with the reason."""

    def assert_one_error(self, stderr, message):
        errors = [line for line in stderr.splitlines() if line.startswith("package.sh: error: ")]
        self.assertEqual(len(errors), 1, stderr)
        self.assertIn(message, errors[0])

    def test_settings(self):
        for what, env, message in [
            ("maintainer without an address", {"ZORIVEL_MAINTAINER": "Billing"}, "is not one line of the form"),
            ("maintainer on two lines", {"ZORIVEL_MAINTAINER": "Billing\nOps <ops@example.org>"},
             "is not one line of the form"),
            ("maintainer with text after the address", {"ZORIVEL_MAINTAINER": "B <ops@example.org> x"},
             "is not one line of the form"),
            ("SOURCE_DATE_EPOCH not a number", {"SOURCE_DATE_EPOCH": "yesterday"},
             "SOURCE_DATE_EPOCH must be seconds since 1970, not 'yesterday'"),
            ("revision with a space", {"ZORIVEL_DEB_REVISION": "1 2"}, "is not a Debian revision"),
            ("jobs not a number", {"ZORIVEL_JOBS": "all"}, "ZORIVEL_JOBS must be a number of jobs"),
        ]:
            with self.subTest(what):
                out = os.path.join(self.scratch, what.replace(" ", "-"))
                rc, stdout, err = finish(start(out, **env), timeout=300)
                self.assertEqual((rc, stdout), (1, ""), err)
                self.assert_one_error(err, message)
                self.assertFalse(os.path.exists(out) and os.listdir(out), err)

    def test_another_users_clone(self):
        if os.geteuid() != 0:
            self.skipTest("making a clone that belongs to another user needs root")
        clone = os.path.join(self.scratch, "clone")
        made = subprocess.run(["git", "clone", "-q", ARGS.source, clone], capture_output=True, text=True)
        if made.returncode != 0:
            self.skipTest("the sources are not a git clone: " + made.stderr.strip())
        # The scripts as they are here, committed or not.
        shutil.copytree(os.path.join(ARGS.source, "scripts"), os.path.join(clone, "scripts"), dirs_exist_ok=True)
        subprocess.run(["chown", "-R", "nobody", clone], check=True)
        home = os.path.join(self.scratch, "home")  # no safe.directory of root's in it
        os.makedirs(home)
        out = os.path.join(self.scratch, "out")
        run = subprocess.run(["bash", os.path.join(clone, "scripts", "package.sh"), out], capture_output=True,
                             text=True, timeout=300, env=dict(os.environ, HOME=home, ZORIVEL_PACKAGE_WORK=ARGS.work))
        self.assertEqual((run.returncode, run.stdout), (1, ""), run.stderr)
        self.assert_one_error(run.stderr, "git refuses to read %s: dubious ownership" % clone)
        self.assertIn("safe.directory", run.stderr)
        self.assertEqual(os.listdir(out), [], run.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=["Runs", "Interrupted", "FullOutdir", "Refusals"])
    for option in ("source", "packages", "work", "cob-prefix"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    if ARGS.group == "FullOutdir" and mounts.refusal():
        print("SKIP: " + mounts.refusal())
        return 0
    os.makedirs(ARGS.work, exist_ok=True)
    program = unittest.main(argv=[sys.argv[0], ARGS.group, *rest], exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
