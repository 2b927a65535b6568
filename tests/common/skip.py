"""The suite's one way of saying that a test cannot run here.

A test that cannot run prints why and exits SKIP (77); every CTest entry of
the suite takes 77 as its SKIP_RETURN_CODE (zorivel_test_folder in
cmake/Testing.cmake), so CTest reports it Skipped with the reason in its
output. Under CI=true, where scripts/test.sh has provided everything the
suite needs, such a skip is a failure (exit 1) instead, unless the test
cannot run on this kind of system at all (a cross build, a user who is not
root, another distribution or architecture): anywhere=True says so.

  exit(reason, anywhere=False)    ends the test program as a skip
  case(reason, anywhere=False)    ends a unittest case as a skip
  unless(condition, reason, anywhere=False)
                                  decorator: the case runs only if condition
  tool(name, in_case=False)       the path of the program name on PATH; the
                                  test program (in_case: the case) skips,
                                  naming it, where it is missing
  main()                          unittest.main for the suite: exit 0 when
                                  every case that ran passed, 1 on a failure,
                                  an error or a skip that CI must not see,
                                  SKIP when a case skipped and none failed

A CTest entry is one verdict: a unittest file whose cases skip on their own
terms (root only, a tool that may be missing) keeps them in TestCase classes
of their own, so that CMake adds them as entries of their own and the other
cases' entry still reports Passed.

From CMake, a test that cannot run in this build is added as
  skip.py [--anywhere] REASON
(zorivel_skip_test in cmake/Testing.cmake).

A test imports it with its folder on sys.path:
  sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  "..", "common"))
  import skip
"""
import argparse
import os
import shutil
import sys
import unittest

SKIP = 77

# The reasons of the skips that stay skips under CI=true.
_anywhere = set()


def _under_ci():
    return os.environ.get("CI") == "true"


def exit(reason, anywhere=False):
    if _under_ci() and not anywhere:
        print(f"cannot run under CI=true: {reason}", file=sys.stderr)
        sys.exit(1)
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def case(reason, anywhere=False):
    if anywhere:
        _anywhere.add(reason)
    raise unittest.SkipTest(reason)


def unless(condition, reason, anywhere=False):
    def decorate(test):
        if condition:
            return test
        if anywhere:
            _anywhere.add(reason)
        return unittest.skip(reason)(test)
    return decorate


def tool(name, in_case=False):
    path = shutil.which(name)
    if path is None:
        (case if in_case else exit)(f"no {name} on PATH (scripts/test.sh installs what the suite needs)")
    return path


def main(argv=None):
    """Runs the cases that argv names (all of __main__'s by default) and
    exits with the suite's status."""
    program = unittest.main(module="__main__", argv=argv, exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if not result.skipped:
        sys.exit(0)
    forbidden = [(test, why) for test, why in result.skipped if why not in _anywhere]
    if _under_ci() and forbidden:
        for test, why in forbidden:
            print(f"cannot run under CI=true: {test.id()}: {why}", file=sys.stderr)
        sys.exit(1)
    ran = result.testsRun - len(result.skipped)
    print(f"skipped: {len(result.skipped)} of {result.testsRun} cases "
          f"({ran} passed):", file=sys.stderr)
    for test, why in result.skipped:
        print(f"  {test.id()}: {why}", file=sys.stderr)
    sys.exit(SKIP)


def _command_line():
    parser = argparse.ArgumentParser(description="Ends a test that cannot run as a skip.")
    parser.add_argument("--anywhere", action="store_true",
                        help="it cannot run on this kind of system: a skip under CI=true too")
    parser.add_argument("reason")
    args = parser.parse_args()
    exit(args.reason, args.anywhere)


if __name__ == "__main__":
    _command_line()
