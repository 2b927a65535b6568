#!/usr/bin/env python3
"""The scripts that start long-lived processes, killed at a named moment
(the line they print there), then run again: the next run must get on at
once, and nothing may be left running or locked.

    interrupted_test.py [unittest arguments]     (bash .ci/run runs it)

  Wine      scripts/cross.sh for Windows, killed with SIGKILL or SIGTERM once
            its wine session is ready; a second run that gives up waiting;
            a wine prefix damaged in each of the ways wine-prefix.sh checks.
  Debian13  scripts/debian13.sh ended with SIGTERM or SIGKILL at a step of
            the run in the root; two runs at once past the packages' step.

Each group works in a cache folder of its own, made of the finished prefixes
of ZORIVEL_CACHE (default: the user's cache folder) that cross.sh and
debian13.sh made there before; a group whose prefixes are missing skips,
saying so (exit 77); under CI=true, where .ci/run has made them, that is
a failure (exit 1).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import skip  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.path.join(SOURCE, "scripts")
WINDOWS = "x86_64-w64-mingw32"


def user_cache():
    cache = os.environ.get("ZORIVEL_CACHE")
    return os.path.abspath(cache) if cache else os.path.join(os.path.expanduser("~"), ".cache", "zorivel")


def holders(path):
    """The processes that have PATH open."""
    found = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == path:
                    found.add(int(pid))
        except OSError:
            continue
    return found


def processes_with(text, part="cmdline"):
    """The processes whose command line (or environment, PART "environ")
    holds TEXT."""
    found = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/%s" % (pid, part), "rb") as f:
                if text.encode() in f.read().split(b"\0"):
                    found.add(int(pid))
        except OSError:
            continue
    return found - {os.getpid()}


def as_from_a_terminal():
    """SIGINT and SIGQUIT at their defaults, as a terminal's shell starts a
    command: a shell without job control starts its background commands
    with them ignored, and a script cannot trap a signal ignored when it
    started (a run of this test from such a command would not see the
    script's own handling of SIGINT)."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)


class Run:
    """A script started in its own process group; its standard error is
    read line by line."""

    def __init__(self, command, env):
        self.lines = []
        self.seen = threading.Condition()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, start_new_session=True, preexec_fn=as_from_a_terminal)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stderr:
            with self.seen:
                self.lines.append(line)
                self.seen.notify_all()
        with self.seen:
            self.seen.notify_all()

    def wait_for(self, text, timeout):
        """True once a line holds TEXT; False when the run ended or TIMEOUT passed first."""
        end = time.monotonic() + timeout
        with self.seen:
            while not any(text in line for line in self.lines):
                if self.process.poll() is not None and not self.reader.is_alive():
                    return False
                left = end - time.monotonic()
                if left <= 0:
                    return False
                self.seen.wait(min(left, 1))
        return True

    def kill(self, sig):
        """SIGNAL to the script alone (as a user's kill does), then its end."""
        self.process.send_signal(sig)
        self.process.wait(timeout=120)
        self.reader.join(timeout=30)
        return "".join(self.lines)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.reader.join(timeout=30)
        self.process.stderr.close()


class Wine(unittest.TestCase):
    def setUp(self):
        source = os.path.join(user_cache(), WINDOWS)
        for name in ("gmp", "gnucobol-3.2"):
            if not os.path.isfile(os.path.join(source, name, ".complete")):
                skip.case("no finished %s/%s (bash scripts/cross.sh %s makes it)" % (source, name, WINDOWS))
        self.tmp = tempfile.mkdtemp(prefix="zorivel-interrupted-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.cache = os.path.join(self.tmp, "cache")
        os.makedirs(os.path.join(self.cache, WINDOWS))
        for name in ("gmp", "gnucobol-3.2"):
            os.symlink(os.path.join(source, name), os.path.join(self.cache, WINDOWS, name))
        self.prefix = os.path.join(self.cache, WINDOWS, "wine")
        self.env = dict(os.environ, ZORIVEL_CACHE=self.cache, ZORIVEL_LOCK_TIMEOUT="60",
                        ZORIVEL_BUILD=os.path.join(SOURCE, "build"))
        self.addCleanup(self.stop_server)

    def stop_server(self):
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.prefix),
                       capture_output=True, check=False)

    def prefix_tool(self):
        return subprocess.run(["bash", os.path.join(SCRIPTS, "wine-prefix.sh"), WINDOWS], env=self.env,
                              capture_output=True, text=True, timeout=300)

    def test_killed_during_the_tests(self):
        ready = "the session for %s is ready" % WINDOWS
        lock = os.path.join(self.cache, WINDOWS, "wine.lock")
        for sig in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                first = Run(["bash", os.path.join(SCRIPTS, "cross.sh"), WINDOWS], self.env)
                self.addCleanup(first.stop)
                self.assertTrue(first.wait_for(ready, 600), "".join(first.lines)[-3000:])
                first.kill(sig)
                # A server that outlives the run holds no lock.
                self.assertEqual(holders(lock), set(), "the lock is held after the run ended")
                started = time.monotonic()
                second = Run(["bash", os.path.join(SCRIPTS, "cross.sh"), WINDOWS], self.env)
                self.addCleanup(second.stop)
                self.assertTrue(second.wait_for(ready, 300), "".join(second.lines)[-3000:])
                self.assertLess(time.monotonic() - started, 60, "".join(second.lines))
                self.assertFalse(any("waiting for another run" in line for line in second.lines), second.lines)
                # SIGTERM ends the run's session too: no wine process of
                # the prefix is left (the first run's were stopped).
                output = second.kill(signal.SIGTERM)
                self.assertEqual(processes_with("WINEPREFIX=" + self.prefix, "environ"), set(), output[-2000:])

    def test_a_run_that_gives_up_waiting(self):
        """A second run waits for the first one's prefix, gives up after
        ZORIVEL_LOCK_TIMEOUT seconds saying so, and leaves the first run's
        wine server alone."""
        first = Run(["bash", os.path.join(SCRIPTS, "cross.sh"), WINDOWS], self.env)
        self.addCleanup(first.stop)
        self.assertTrue(first.wait_for("the session for %s is ready" % WINDOWS, 600), "".join(first.lines)[-3000:])
        second = subprocess.run(["bash", os.path.join(SCRIPTS, "cross.sh"), WINDOWS],
                                env=dict(self.env, ZORIVEL_LOCK_TIMEOUT="3"), capture_output=True, text=True,
                                timeout=300)
        self.assertEqual(second.returncode, 1, second.stderr[-3000:])
        self.assertIn("error: another run has held %s/%s/wine.lock for 3 s" % (self.cache, WINDOWS),
                      second.stderr.splitlines()[-1])
        self.assertTrue(processes_with("WINEPREFIX=" + self.prefix, "environ"), "the first run's server was stopped")
        first.kill(signal.SIGTERM)

    def test_damaged_prefixes(self):
        made = self.prefix_tool()
        self.assertEqual(made.returncode, 0, made.stderr)
        for what, damage, reason in [
            ("an emptied system.reg", lambda p: open(os.path.join(p, "system.reg"), "w").close(),
             "its system.reg is missing or damaged"),
            ("no user.reg", lambda p: os.remove(os.path.join(p, "user.reg")), "its user.reg is missing or damaged"),
            ("no Windows folder", lambda p: shutil.rmtree(os.path.join(p, "drive_c", "windows")),
             "it has no drive_c/windows/system32"),
        ]:
            with self.subTest(what):
                damage(self.prefix)
                run = self.prefix_tool()
                self.assertEqual((run.returncode, run.stdout), (0, self.prefix + "\n"), run.stderr)
                self.assertIn("removing %s: it is damaged (%s)" % (self.prefix, reason), run.stderr)
                again = self.prefix_tool()
                self.assertEqual((again.returncode, again.stderr), (0, ""))


class Debian13(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            skip.case("debian13.sh needs root", anywhere=True)
        source = os.path.join(user_cache(), "rootfs-trixie")
        if not os.path.isfile(os.path.join(source, ".complete")):
            skip.case("no finished %s (bash scripts/debian13.sh makes it)" % source)
        self.tmp = tempfile.mkdtemp(prefix="zorivel-interrupted-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        cache = os.path.join(self.tmp, "cache")
        os.makedirs(cache)
        os.symlink(source, os.path.join(cache, "rootfs-trixie"))
        shutil.copytree(os.path.join(user_cache(), "debs-trixie"), os.path.join(cache, "debs-trixie"))
        self.runs = os.path.join(self.tmp, "runs")
        os.makedirs(self.runs)
        self.env = dict(os.environ, ZORIVEL_CACHE=cache, TMPDIR=self.runs)

    def start(self):
        run = Run(["bash", os.path.join(SCRIPTS, "debian13.sh")], self.env)
        self.addCleanup(run.stop)
        return run

    def in_the_roots(self):
        """The processes whose root is a run's root (under this test's TMPDIR)."""
        found = set()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink("/proc/%s/root" % pid).startswith(self.runs + "/"):
                    found.add(int(pid))
            except OSError:
                continue
        return found

    def assert_nothing_left(self, output):
        self.assertEqual(self.in_the_roots(), set(), output[-2000:])
        self.assertEqual([n for n in os.listdir(self.runs) if n != "zorivel-debian13.lock"], [], output[-2000:])

    def test_ended_at_a_step(self):
        for sig, step in [(signal.SIGTERM, "a. run.sh as a user without sudo"),
                          (signal.SIGTERM, "b. run.sh with sudo"),
                          (signal.SIGINT, "b. run.sh with sudo")]:
            with self.subTest(signal=sig.name, step=step):
                run = self.start()
                self.assertTrue(run.wait_for(step, 300), "".join(run.lines)[-3000:])
                self.assertTrue(self.in_the_roots(), "no process of the run is seen in its root")
                self.assert_nothing_left(run.kill(sig))

    def test_killed_then_run_again(self):
        run = self.start()
        self.assertTrue(run.wait_for("a. run.sh as a user without sudo", 300), "".join(run.lines)[-3000:])
        run.kill(signal.SIGKILL)
        # The script is gone: its namespace went with it, its folder stays
        # (no trap runs), and the next run removes that.
        self.assertEqual(self.in_the_roots(), set())
        left = [n for n in os.listdir(self.runs) if n != "zorivel-debian13.lock"]
        self.assertEqual(len(left), 1, left)
        again = self.start()
        self.assertTrue(again.wait_for("a. run.sh as a user without sudo", 300), "".join(again.lines)[-3000:])
        self.assertIn("removing %s, left by a killed run" % os.path.join(self.runs, left[0]), "".join(again.lines))
        self.assert_nothing_left(again.kill(signal.SIGTERM))

    def test_two_runs_at_once(self):
        """Both install Debian 13's packages at once (step b) and reach step c."""
        runs = [self.start(), self.start()]
        for run in runs:
            self.assertTrue(run.wait_for("c. test.sh", 900), "".join(run.lines)[-3000:])
        output = "".join(run.kill(signal.SIGTERM) for run in runs)
        self.assert_nothing_left(output)


if __name__ == "__main__":
    skip.main()
