#!/usr/bin/env python3
"""The skip convention (skip.py) as the suite's tests meet it: the status and
the words of a skip, with CI=true and without, from the command line and
from unittest cases through skip.main()."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP_PY = os.path.join(HERE, "skip.py")

# A unittest file of the kind the suite has: one class per way a case ends.
CASES = textwrap.dedent("""\
    import os, sys, unittest
    sys.path.insert(0, {here!r})
    import skip

    class Passes(unittest.TestCase):
        def test_it(self):
            self.assertEqual(1 + 1, 2)

    class NeedsRoot(unittest.TestCase):
        @skip.unless(False, "needs root", anywhere=True)
        def test_it(self):
            self.fail("ran although its condition does not hold")

    class NeedsTool(unittest.TestCase):
        def test_it(self):
            skip.case("no frobnicate on PATH")

    class PlainSkip(unittest.TestCase):
        @unittest.skip("skipped the unittest way")
        def test_it(self):
            pass

    class Fails(unittest.TestCase):
        def test_it(self):
            self.fail("a real fault")

    class ToolOnPath(unittest.TestCase):
        def test_it(self):
            self.assertTrue(os.path.isabs(skip.tool("sh")))

    class ToolMissing(unittest.TestCase):
        def test_it(self):
            skip.tool("zorivel-no-such-tool", in_case=True)

    if __name__ == "__main__":
        if sys.argv[1:] == ["--missing-tool"]:
            skip.tool("zorivel-no-such-tool")
        skip.main()
    """)


def run(command, ci):
    env = {k: v for k, v in os.environ.items() if k != "CI"}
    if ci:
        env["CI"] = "true"
    done = subprocess.run([sys.executable, *command], capture_output=True, text=True, env=env, timeout=60)
    return done.returncode, done.stdout + done.stderr


class Convention(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.cases = os.path.join(cls.folder.name, "cases.py")
        with open(cls.cases, "w", encoding="ascii") as f:
            f.write(CASES.format(here=HERE))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_command_line(self):
        table = [
            ("a skip", [SKIP_PY, "no runtime here"], False, 77, "skipped: no runtime here"),
            ("a skip under CI", [SKIP_PY, "no runtime here"], True, 1, "cannot run under CI=true: no runtime here"),
            ("a skip anywhere", [SKIP_PY, "--anywhere", "a cross build"], False, 77, "skipped: a cross build"),
            ("a skip anywhere under CI", [SKIP_PY, "--anywhere", "a cross build"], True, 77,
             "skipped: a cross build"),
        ]
        for name, command, ci, status, text in table:
            with self.subTest(name):
                got, output = run(command, ci)
                self.assertEqual(got, status, output)
                self.assertIn(text, output)

    def test_unittest_cases(self):
        table = [
            ("every case passes", ["Passes"], False, 0, "OK"),
            ("every case passes under CI", ["Passes"], True, 0, "OK"),
            ("root only, not root", ["NeedsRoot"], False, 77, "NeedsRoot.test_it: needs root"),
            ("root only, not root, under CI", ["NeedsRoot"], True, 77, "NeedsRoot.test_it: needs root"),
            ("a tool missing", ["NeedsTool"], False, 77, "NeedsTool.test_it: no frobnicate on PATH"),
            ("a tool missing under CI", ["NeedsTool"], True, 1,
             "cannot run under CI=true: __main__.NeedsTool.test_it: no frobnicate on PATH"),
            ("a plain unittest skip under CI", ["PlainSkip"], True, 1, "skipped the unittest way"),
            ("a pass beside a skip", ["Passes", "NeedsRoot"], False, 77, "skipped: 1 of 2 cases (1 passed)"),
            ("a failure beside a skip", ["Fails", "NeedsRoot"], False, 1, "a real fault"),
            ("a failure under CI", ["Fails"], True, 1, "a real fault"),
            ("a tool on PATH", ["ToolOnPath"], True, 0, "OK"),
            ("a tool missing for a case", ["ToolMissing"], False, 77,
             "ToolMissing.test_it: no zorivel-no-such-tool on PATH"),
            ("a tool missing for the whole file", ["--missing-tool"], False, 77,
             "skipped: no zorivel-no-such-tool on PATH"),
        ]
        for name, groups, ci, status, text in table:
            with self.subTest(name):
                got, output = run([self.cases, *groups], ci)
                self.assertEqual(got, status, output)
                self.assertIn(text, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
