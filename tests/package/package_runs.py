#!/usr/bin/env python3
"""scripts/package.sh as users run it: at once in one clone, for another
user's HOME and cache folder, ended half-way, into a full folder, and with
settings it must refuse.

    package_runs.py Runs|Interrupted|FullOutdir|Refusals
                    --source DIR --packages DIR --work DIR --cob-prefix DIR

--packages: the files of package.build (same sources), which a run for
another user must repeat byte for byte. --work: the folder in which the
runs make their work folders (as in one clone), and where package.build
noted why the Debian packages cannot be built here, if they cannot (the
runs then make the archive alone, as package.build did). --cob-prefix: the
GnuCOBOL prefix the archive is built against, copied into another cache
folder for the other user's run.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import mounts  # noqa: E402
import skip  # noqa: E402

ARGS = None


def package_sh():
    return os.path.join(ARGS.source, "scripts", "package.sh")


def debs_unmet():
    """Why package.build made the archive alone, or None."""
    path = os.path.join(ARGS.work, "debs-unmet")
    return open(path, encoding="utf-8").read().strip() if os.path.exists(path) else None


def package_command(out):
    """package.sh as package.build ran it."""
    return ["bash", package_sh(), *(["--archive"] if debs_unmet() else []), out]


def package_env(work=None, **env):
    """The runs install nothing (package.build checked the tools)."""
    return dict(os.environ, ZORIVEL_PACKAGE_WORK=work or ARGS.work, ZORIVEL_NO_DEPS="1", **env)


def start(out, work=None, **env):
    return subprocess.Popen(package_command(out), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=package_env(work, **env))


def finish(process, timeout=900):
    out, err = process.communicate(timeout=timeout)
    return process.returncode, out, err


class Case(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zorivel-package-runs-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def assert_nothing_under_a_final_name(self, out, stderr):
        self.assertEqual(sorted(os.listdir(out)), [], stderr)


class Runs(Case):
    """Two runs at once in one clone, one as another user would (HOME with a
    space, another cache folder)."""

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
        other, second_out = (os.path.join(self.scratch, n) for n in ("other-user", "second"))
        cache = self.other_cache()
        work = os.path.join(ARGS.work, "runs")  # the two runs' own, as in one clone
        first = start(other, work, HOME=home, ZORIVEL_CACHE=cache)
        time.sleep(2)  # the second starts while the first builds
        second = start(second_out, work)
        results = [finish(first), finish(second)]
        for (rc, _, err), name in zip(results, ("other user", "second run")):
            self.assertEqual(rc, 0, f"{name}: {err[-3000:]}")

        made = sorted(os.listdir(ARGS.packages))
        for folder in (other, second_out):
            self.assertEqual(sorted(os.listdir(folder)), made)
        for name in made:
            with self.subTest(package=name):
                with open(os.path.join(ARGS.packages, name), "rb") as a, open(os.path.join(other, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(),
                                    f"{name} differs between the two users' runs (GnuCOBOL in "
                                    f"{ARGS.cob_prefix} and in {cache})")
        self.assertEqual(os.listdir(work), [], "a run left its work folder")


class Interrupted(Case):
    """SIGTERM while the archive is made: the Debian packages, complete by
    then, do not appear alone, and no partial archive either."""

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
    """OUTDIR on a tmpfs too small for the packages: one line that says so,
    and no file left there."""

    def test_no_space_for_the_packages(self):
        out = os.path.join(self.scratch, "out")
        os.makedirs(out)
        listing = os.path.join(self.scratch, "listing")
        script = ('mount -t tmpfs -o size=32k zorivel-test "$1" && out=$1 listing=$2 && shift 2 && '
                  '{ rc=0; "$@" || rc=$?; ls -A "$out" >"$listing"; exit $rc; }')
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "-",
                              out, listing, *package_command(out)],
                             capture_output=True, text=True, timeout=900, env=package_env())
        self.assertEqual(run.returncode, 1, run.stderr[-3000:])
        errors = [line for line in run.stderr.splitlines() if line.startswith("package.sh: error:")]
        what = "the archive" if debs_unmet() else "the Debian packages"
        self.assertEqual(errors, ["package.sh: error: writing %s into %s: no space left in the "
                                  "output folder %s" % (what, out, out)], run.stderr[-3000:])
        with open(listing) as f:
            self.assertEqual(f.read(), "", run.stderr[-3000:])


class Refusals(Case):
    """Settings refused before anything is built, with the reason."""

    def test_settings(self):
        for what, args, env, message in [
            ("SOURCE_DATE_EPOCH not a number", [], {"SOURCE_DATE_EPOCH": "yesterday"},
             "SOURCE_DATE_EPOCH must be seconds since 1970, not 'yesterday'"),
            ("jobs not a number", [], {"ZORIVEL_JOBS": "all"}, "ZORIVEL_JOBS must be a number of jobs"),
            ("an option it does not have", ["--debs"], {}, "unknown option '--debs'"),
        ]:
            with self.subTest(what):
                out = os.path.join(self.scratch, what.replace(" ", "-"))
                command = package_command(out)
                done = subprocess.run([*command[:-1], *args, out], capture_output=True, text=True, timeout=300,
                                      env=package_env(**env))
                self.assertEqual((done.returncode, done.stdout), (1, ""), done.stderr)
                errors = [line for line in done.stderr.splitlines() if line.startswith("package.sh: error: ")]
                self.assertEqual(len(errors), 1, done.stderr)
                self.assertIn(message, errors[0])
                self.assertFalse(os.path.exists(out) and os.listdir(out), done.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=["Runs", "Interrupted", "FullOutdir", "Refusals"])
    for option in ("source", "packages", "work", "cob-prefix"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    not_built = os.path.join(ARGS.work, "not-built")
    if os.path.exists(not_built):
        with open(not_built, encoding="utf-8") as f:
            skip.exit("package.build made nothing: " + f.read().strip())
    if ARGS.group == "FullOutdir" and mounts.refusal():
        # A user who is not root cannot mount at all; root without a
        # private mount namespace is a machine CI must not be.
        skip.exit(mounts.refusal(), anywhere=os.geteuid() != 0)
    os.makedirs(ARGS.work, exist_ok=True)
    skip.main([sys.argv[0], ARGS.group, *rest])


if __name__ == "__main__":
    main()
