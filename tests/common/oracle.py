"""The tests' oracle for the Python tests: what the area holds after a normal
call and the summary line, read from the files that the build writes from
tests/common/expected_area.h, as the environment of every CTest test names
them (cmake/Testing.cmake):

  LINE     the summary line, without its line end  (ZORIVEL_EXPECTED_LINE)
  IMAGE    the 577 bytes of the area                (ZORIVEL_EXPECTED_IMAGE)
  PLANS    the five plans, each (code, name, value 1, ..., value 7)
  RECORDS  the eight records, each (id, calling, called, start, quantity,
           type, flag)                              (ZORIVEL_EXPECTED_VALUES)
  COUNTS   (tariff-count, cdr-count); TRAILER_1    trailer-field-1

A test imports it with its folder on sys.path:
  sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  "..", "common"))
  import oracle
"""
import os

LINE = os.environ["ZORIVEL_EXPECTED_LINE"]

with open(os.environ["ZORIVEL_EXPECTED_IMAGE"], "rb") as _f:
    IMAGE = _f.read()


def _entries():
    """{(record, n): [value, ...]} in the file's order; binary values as int."""
    entries = {}
    with open(os.environ["ZORIVEL_EXPECTED_VALUES"], encoding="ascii") as f:
        for line in f:
            record, n, field, value = line.rstrip("\n").split(" ", 3)
            texts = ("plan-code", "plan-name", "cdr-id", "calling-number", "called-number",
                     "start-time", "cdr-type", "cdr-flag")
            entries.setdefault((record, int(n)), []).append(
                value if field in texts else int(value))
    return entries


_ENTRIES = _entries()
PLANS = [tuple(v) for (record, _), v in _ENTRIES.items() if record == "tariff-entry"]
RECORDS = [tuple(v) for (record, _), v in _ENTRIES.items() if record == "cdr-entry"]
COUNTS = tuple(_ENTRIES[("area", 0)][:2])
TRAILER_1 = _ENTRIES[("area", 0)][2]
