#!/usr/bin/env python3
"""zorivel-inspect against the real ZORIVEL.so and the real libcob 3.2.

Environment (set by tests/tools/CMakeLists.txt):
  ZORIVEL_INSPECT     the inspector executable
  ZORIVEL_MODULE_DIR  the folder of the built ZORIVEL.so
  ZORIVEL_OLD_LIBCOB  optional: a libcob.so.4 older than 3.2
  ZORIVEL_OLD_LIBCOB_MISSING, ZORIVEL_OLD_LIBCOB_MUST_RUN
                      without one, why; and 1 where CI=true must fail then
  ZORIVEL_COB_VERSION the version of the libcob the inspector is built for
  ZORIVEL_BUILD_DIR   the build folder, installed from with cmake --install
  ZORIVEL_MANUAL      the manual page built there
  ZORIVEL_INSTALL_PREFIX, ZORIVEL_INSTALLED_MODULE_DIR
                      the configured prefix, and the module's folder under
                      any prefix an installation is made with
  ZORIVEL_COB_MIN, ZORIVEL_COB_BELOW  the supported runtime range
  ZORIVEL_FIXTURE_DIR a folder with a ZORIVEL.so that misbehaves on demand
                      (fixture_module.cpp)
  ZORIVEL_FAKE_VERSION_LIBRARY  preloaded, answers a libcob version of
                      ZORIVEL_FAKE_VERSION (fake_version.cpp)

A case that cannot run here skips (tests/common/skip.py): the groups that
may skip are CTest tests of their own, reported Skipped with the reason.

Run one group: python3 inspect_test.py JsonAfterCall
"""
import ctypes
import json
import os
import re
import resource
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

INSPECTOR = os.environ["ZORIVEL_INSPECT"]
# In a cross build the inspector is the target's, run under this emulator.
EMULATOR = shlex.split(os.environ.get("ZORIVEL_EMULATOR", ""))
MODULE_DIR = os.environ["ZORIVEL_MODULE_DIR"]
OLD_LIBCOB = os.environ.get("ZORIVEL_OLD_LIBCOB", "")
COB_VERSION = os.environ["ZORIVEL_COB_VERSION"]
BUILD_DIR = os.environ["ZORIVEL_BUILD_DIR"]
MANUAL = os.environ["ZORIVEL_MANUAL"]
INSTALL_PREFIX = os.environ["ZORIVEL_INSTALL_PREFIX"]
INSTALLED_MODULE_DIR = os.environ["ZORIVEL_INSTALLED_MODULE_DIR"]
COB_MIN, COB_BELOW = os.environ["ZORIVEL_COB_MIN"], os.environ["ZORIVEL_COB_BELOW"]
FIXTURE_DIR = os.environ.get("ZORIVEL_FIXTURE_DIR", "")
FAKE_VERSION = os.environ.get("ZORIVEL_FAKE_VERSION_LIBRARY", "")
ON_WINDOWS = bool(EMULATOR) and INSPECTOR.endswith(".exe")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import oracle  # noqa: E402  (the tests' one source of the expected area)
import skip  # noqa: E402  (the suite's skip convention)

# What the area holds after a call and the summary line, from the oracle.
SUMMARY = oracle.LINE
PLANS = oracle.PLANS
RECORDS = oracle.RECORDS
TARIFF_FIELDS = ["plan-code", "plan-name"] + ["tariff-value-%d" % i for i in range(1, 8)]
TARIFF_WIDTHS = [3, 8, 4, 2, 4, 2, 2, 2, 2]
CDR_FIELDS = ["cdr-id", "calling-number", "called-number", "start-time",
              "cdr-quantity", "cdr-type", "cdr-flag"]
CDR_WIDTHS = [10, 11, 11, 14, 4, 2, 1]
TARIFF_OFFSETS = [0, 29, 58, 87, 116]
CDR_OFFSETS = [147, 200, 253, 306, 359, 412, 465, 518]


def encode(values, widths):
    out = b""
    for value, width in zip(values, widths):
        if isinstance(value, str):
            assert len(value) == width
            out += value.encode("latin-1")
        else:
            out += value.to_bytes(width, "big")
    return out


def image(plans=PLANS, records=RECORDS, counts=oracle.COUNTS, trailer_1=oracle.TRAILER_1,
          trailer_2=b"\0\0\0\0"):
    """The 577 bytes of an area holding the given content."""
    data = b"".join(encode(p, TARIFF_WIDTHS) for p in plans)
    data += bytes(counts)
    data += b"".join(encode(r, CDR_WIDTHS) for r in records)
    data += struct.pack(">H", trailer_1) + trailer_2
    assert len(data) == 577
    return data


# The dumps after a call are compared with image(): its default content is
# the oracle's image, byte for byte.
assert image() == oracle.IMAGE, "image() differs from the oracle's expected image"


def hex_lines(text):
    """The field lines of a hex dump: name -> (offset, bytes, decoded value)."""
    lines = text.splitlines()
    assert lines[0].split() == ["offset", "field", "bytes", "value"], lines[0]
    fields = {}
    for line in lines[1:]:
        offset, name, rest = line.split(None, 2)
        hex_text, _, value = rest.partition("  ")
        fields[name] = (int(offset), bytes.fromhex(hex_text), value.strip())
    return fields


def limited(**limits):
    """A preexec_fn that sets resource limits in the child, e.g. AS=1 << 26."""
    def apply():
        for name, value in limits.items():
            resource.setrlimit(getattr(resource, "RLIMIT_" + name), (value, value))
    return apply


def run(*args, cwd, env=None, **kwargs):
    full_env = dict(os.environ)
    full_env.update(env or {})
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    kwargs.setdefault("timeout", 60)
    return subprocess.run([*EMULATOR, INSPECTOR, *args], cwd=cwd, env=full_env, **kwargs)


# A name that would retitle the terminal and clear the screen if shown raw.
HOSTILE = "evil\x1b]0;pwned\x07\x1b[2J"
HOSTILE_SHOWN = "evil\\x1B]0;pwned\\x07\\x1B[2J"


class Case(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def folder_of_length(self, length):
        """A folder whose name is length bytes long, holding ZORIVEL.so and,
        as the runtime would load it from a name cut short, ZORIVEL."""
        path = self.dir
        while length - len(path) > 202:
            path += "/" + "d" * 200
        path += "/" + "e" * (length - len(path) - 1)
        os.makedirs(path)
        for name in ("ZORIVEL.so", "ZORIVEL"):
            shutil.copy(os.path.join(MODULE_DIR, "ZORIVEL.so"), os.path.join(path, name))
        return path

    def call(self, *args, env=None):
        """A successful call: the module's one line first, then the report;
        in JSON the line is the summary_line member and nothing precedes it."""
        done = run(*args, cwd=self.dir, env=env)
        self.assertEqual(done.returncode, 0,
                         "standard error %r, output %r" % (done.stderr[-2000:], done.stdout[-2000:]))
        if "json" in args:
            return done.stdout.decode("latin-1")
        first, _, rest = done.stdout.decode("latin-1").partition("\n")
        self.assertEqual(first, SUMMARY)
        lines = [line for line in rest.splitlines() if line.startswith("ZORIVEL:")]
        self.assertEqual(lines, [], "one summary line per call")
        return rest

    def check_json_area(self, report, plans=PLANS, records=RECORDS, counts=oracle.COUNTS,
                        trailer=(oracle.TRAILER_1, "00 00 00 00")):
        self.assertEqual(report["counts"], {"tariff-count": counts[0], "cdr-count": counts[1]})
        self.assertEqual(len(report["tariff_plans"]), 5)
        for n, (got, plan) in enumerate(zip(report["tariff_plans"], plans), 1):
            with self.subTest(plan=n):
                want = dict(zip(TARIFF_FIELDS, plan), entry=n, offset=TARIFF_OFFSETS[n - 1])
                self.assertEqual(got, want)
        self.assertEqual(len(report["call_detail_records"]), 8)
        for n, (got, record) in enumerate(zip(report["call_detail_records"], records), 1):
            with self.subTest(record=n):
                want = dict(zip(CDR_FIELDS, record), entry=n, offset=CDR_OFFSETS[n - 1])
                self.assertEqual(got, want)
        self.assertEqual(report["trailer"],
                         {"trailer-field-1": trailer[0], "trailer-field-2": trailer[1]})


class JsonAfterCall(Case):
    def test_every_field_of_the_loaded_area(self):
        report = json.loads(self.call("--format", "json"))
        self.assertEqual(report["source"], "call")
        self.assertEqual(report["return_value"], 0)
        self.assertEqual(report["result_word"], 0)
        self.assertEqual(report["result_bytes"], "00 00 00 00")
        self.assertEqual(report["summary_line"], SUMMARY)
        major_minor = ".".join(COB_VERSION.split(".")[:2]) + "."
        self.assertTrue(report["runtime"].startswith(major_minor), report["runtime"])
        self.assertEqual(os.path.realpath(report["module"]),
                         os.path.realpath(os.path.join(MODULE_DIR, "ZORIVEL.so")))
        self.check_json_area(report)

    def test_dump_holds_the_area_bytes(self):
        self.call("--format", "json", "--dump", self.path("area.img"))
        with open(self.path("area.img"), "rb") as f:
            self.assertEqual(f.read(), image())


class TableAfterCall(Case):
    def rows(self, text):
        return [line.split() for line in text.splitlines()]

    def test_sections_and_rows(self):
        rows = self.rows(self.call())
        expected = [
            ["return", "value", "0"],
            ["result", "word", "0", "(00", "00", "00", "00)"],
            ["tariff-count", str(oracle.COUNTS[0]), "(room", "for", "%d)" % len(TARIFF_OFFSETS)],
            ["cdr-count", str(oracle.COUNTS[1]), "(room", "for", "%d)" % len(CDR_OFFSETS)],
            ["entry", "offset", *TARIFF_FIELDS],
            ["entry", "offset", *CDR_FIELDS],
            ["trailer-field-1", str(oracle.TRAILER_1)],
            ["trailer-field-2", "00", "00", "00", "00"],
        ]
        for n, plan in enumerate(PLANS, 1):
            expected.append([str(n), str(TARIFF_OFFSETS[n - 1]), *(str(v).strip() for v in plan)])
        for n, record in enumerate(RECORDS, 1):
            expected.append([str(n), str(CDR_OFFSETS[n - 1]), *(str(v) for v in record)])
        for row in expected:
            with self.subTest(row=" ".join(row)):
                self.assertIn(row, rows)

    def test_columns_line_up_under_their_names(self):
        lines = self.call().splitlines()
        header = next(line for line in lines if "cdr-quantity" in line)
        # Text columns start under their name, numbers end under it.
        first = lines[lines.index(header) + 1]
        for name, value, align in [("cdr-id", RECORDS[0][0], "left"),
                                   ("start-time", RECORDS[0][3], "left"),
                                   ("cdr-quantity", str(RECORDS[0][4]), "right"),
                                   ("cdr-flag", RECORDS[0][6], "left")]:
            with self.subTest(column=name):
                at = header.index(name)
                if align == "left":
                    self.assertEqual(first[at:at + len(value)], value)
                else:
                    end = at + len(name)
                    self.assertEqual(first[end - len(value):end], value)


class HexAfterCall(Case):
    def test_all_577_bytes_accounted_for_in_field_order(self):
        text = self.call("--format", "hex")
        names = []
        for n in range(1, 6):
            names += ["%s(%d)" % (f, n) for f in TARIFF_FIELDS]
        names += ["tariff-count", "cdr-count"]
        for n in range(1, 9):
            names += ["%s(%d)" % (f, n) for f in CDR_FIELDS]
        names += ["trailer-field-1", "trailer-field-2"]

        seen, data = [], b""
        for name, (offset, field_bytes, _) in hex_lines(text).items():
            self.assertEqual(offset, len(data), name)
            data += field_bytes
            seen.append(name)
        self.assertEqual(seen, names)
        self.assertEqual(data, image())

    def test_decoded_values(self):
        fields = hex_lines(self.call("--format", "hex"))
        plan_3, plan_4 = PLANS[2], PLANS[3]
        for name, data, value in [
            ("plan-name(3)", plan_3[1].encode("ascii"), '"%s"' % plan_3[1]),
            ("tariff-value-3(3)", plan_3[4].to_bytes(4, "big"), str(plan_3[4])),
            ("tariff-value-2(4)", plan_4[3].to_bytes(2, "big"), str(plan_4[3])),
            ("tariff-count", bytes([oracle.COUNTS[0]]), str(oracle.COUNTS[0])),
            ("cdr-quantity(5)", RECORDS[4][4].to_bytes(4, "big"), str(RECORDS[4][4])),
            ("cdr-flag(6)", RECORDS[5][6].encode("ascii"), '"%s"' % RECORDS[5][6]),
            ("trailer-field-1", struct.pack(">H", oracle.TRAILER_1), str(oracle.TRAILER_1)),
            ("trailer-field-2", bytes(4), "zeros"),
        ]:
            with self.subTest(field=name):
                self.assertEqual(fields[name][1:], (data, value))


class ImageFile(Case):
    """--image shows what the file holds, not what the module would write."""

    def crafted(self):
        plans = list(PLANS)
        plans[3] = ("P04", "DATA\x01\xe9  ", 5000, 65535, 999999999, 0, 0, 0, 20)
        records = list(RECORDS)
        records[5] = ("CDRX000006", "49301234567", "4930\"\\45678", "19991231235959",
                      0x00ABCDEF, "99", "Z")
        return plans, records, image(plans, records, counts=(12, 3), trailer_1=7,
                                     trailer_2=b"\x00\x01\x00\xff")

    def test_json_of_a_changed_image(self):
        plans, records, data = self.crafted()
        path = self.write("changed.img", data)
        # No module is looked for: the image is decoded without the runtime.
        done = run("--image", path, "--format", "json", cwd=self.dir,
                   env={"COB_LIBRARY_PATH": self.path("nowhere")})
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        report = json.loads(done.stdout.decode())
        self.assertEqual(report["source"], "image")
        self.assertEqual(report["image"], path)
        for key in ("return_value", "result_word", "summary_line"):
            self.assertNotIn(key, report)
        self.check_json_area(report, plans, records, counts=(12, 3),
                             trailer=(7, "00 01 00 FF"))

    def test_table_and_hex_of_a_changed_image(self):
        _, _, data = self.crafted()
        path = self.write("changed.img", data)
        table = run("--image", path, cwd=self.dir)
        self.assertEqual(table.returncode, 0, table.stderr.decode())
        rows = [line.split() for line in table.stdout.decode().splitlines()]
        for row in [["tariff-count", "12", "(room", "for", "5)"],
                    ["cdr-count", "3", "(room", "for", "8)"],
                    ["4", "87", "P04", "DATA\\x01\\xE9", "5000", "65535", "(over", "4",
                     "digits)", "999999999", "0", "0", "0", "20"],
                    ["6", "412", "CDRX000006", "49301234567", '4930"\\\\45678', "19991231235959",
                     "11259375", "99", "Z"],
                    ["trailer-field-2", "00", "01", "00", "FF"]]:
            with self.subTest(row=" ".join(row)):
                self.assertIn(row, rows)

        hex_dump = run("--image", path, "--format", "hex", cwd=self.dir)
        fields = hex_lines(hex_dump.stdout.decode())
        for name, offset, hex_text, value in [
            ("plan-name(4)", 90, "44 41 54 41 01 E9 20 20", '"DATA\\x01\\xE9  "'),
            ("tariff-value-2(4)", 102, "FF FF", "65535 (over 4 digits)"),
            ("tariff-count", 145, "0C", "12"),
            ("cdr-count", 146, "03", "3"),
            ("cdr-quantity(6)", 458, "00 AB CD EF", "11259375"),
            ("cdr-flag(6)", 464, "5A", '"Z"'),
            ("trailer-field-2", 573, "00 01 00 FF", "not zeros"),
        ]:
            with self.subTest(field=name):
                self.assertEqual(fields[name], (offset, bytes.fromhex(hex_text), value))

    def test_dump_of_an_image_is_the_same_bytes(self):
        _, _, data = self.crafted()
        path = self.write("changed.img", data)
        done = run("--image", path, "--dump", self.path("copy.img"), cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        with open(self.path("copy.img"), "rb") as f:
            self.assertEqual(f.read(), data)


class ModuleSearch(Case):
    def module_of(self, *args, env=None):
        return os.path.realpath(json.loads(self.call("--format", "json", *args, env=env))["module"])

    def test_folders_searched(self):
        real = os.path.realpath(os.path.join(MODULE_DIR, "ZORIVEL.so"))
        empty = self.path("empty")
        os.mkdir(empty)
        for label, args, env in [
            ("--module-dir", ["--module-dir", MODULE_DIR], {"COB_LIBRARY_PATH": empty}),
            ("COB_LIBRARY_PATH in order", [], {"COB_LIBRARY_PATH": empty + "::" + MODULE_DIR}),
        ]:
            with self.subTest(label):
                self.assertEqual(self.module_of(*args, env=env), real)

    def test_installed_inspector_finds_the_installed_module(self):
        prefix = self.path("prefix")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                       check=True, capture_output=True, timeout=60)
        env = dict(os.environ)
        env.pop("COB_LIBRARY_PATH", None)
        done = subprocess.run([*EMULATOR, os.path.join(prefix, "bin", "zorivel-inspect"), "--format", "json"],
                              cwd=self.dir, env=env, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        report = json.loads(done.stdout.decode())
        installed = os.path.join(prefix, INSTALLED_MODULE_DIR)
        self.assertEqual(os.path.realpath(report["module"]),
                         os.path.realpath(os.path.join(installed, "ZORIVEL.so")))

        # It names and searches that folder alone, never the build folder.
        inspector = [*EMULATOR, os.path.join(prefix, "bin", "zorivel-inspect")]
        shown = subprocess.run([*inspector, "--help"], env=env, capture_output=True, timeout=60)
        self.assertIn("\n                      %s\n" % os.path.realpath(installed), shown.stdout.decode())
        os.remove(os.path.join(installed, "ZORIVEL.so"))
        done = subprocess.run(inspector, cwd=self.dir, env=env, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr.decode())
        self.assertIn("searched: %s\n" % os.path.realpath(installed), done.stderr.decode())
        for output in (shown.stdout, done.stderr):
            self.assertNotIn(os.path.realpath(MODULE_DIR).encode() + b" ", output)
            self.assertNotIn(BUILD_DIR.encode(), output)

    def test_a_folder_with_a_colon(self):
        folder = self.path("a:b")
        os.mkdir(folder)
        shutil.copy(os.path.join(MODULE_DIR, "ZORIVEL.so"), folder)
        self.assertEqual(self.module_of("--module-dir", folder),
                         os.path.join(os.path.realpath(folder), "ZORIVEL.so"))

    def test_a_module_that_cannot_be_loaded(self):
        folder = self.path("broken")
        os.mkdir(folder)
        with open(os.path.join(folder, "ZORIVEL.so"), "wb") as f:
            f.write(b"not a shared library\n" * 100)
        # The search stops there, as a CALL's does, with the loader's reason.
        done = run("--module-dir", folder, cwd=self.dir)
        self.assertEqual(done.returncode, 1, done.stderr)
        message = done.stderr.decode()
        for part in ["cannot load '%s/ZORIVEL.so'" % folder, "invalid ELF header",
                     "libcob: entry point 'ZORIVEL' not found"]:
            self.assertIn(part, message)
        self.assertEqual(done.stdout, b"")

    def test_folders_the_runtime_cannot_use_are_refused_before_it_starts(self):
        # The runtime cuts DIR/ZORIVEL.so at 2,046 bytes (so a 2,038-byte DIR
        # would load DIR/ZORIVEL) and reads '\\' as '/'.
        empty = self.path("empty")
        os.mkdir(empty)
        for label, args, env, code, message in [
            ("--module-dir with a backslash", ["--module-dir", self.path("a\\b")], None, 2,
             "cannot be used (the runtime reads it as '/')"),
            ("--module-dir of 2,036 bytes", ["--module-dir", self.folder_of_length(2036)], None, 2,
             "longer than 2035 bytes cannot be used"),
            ("--module-dir of 2,038 bytes", ["--module-dir", self.folder_of_length(2038)], None, 2,
             "longer than 2035 bytes cannot be used"),
            ("COB_LIBRARY_PATH folder of 2,039 bytes", [],
             {"COB_LIBRARY_PATH": empty + ":" + self.folder_of_length(2039)}, 7,
             "longer than 2035 bytes cannot be used"),
            ("COB_LIBRARY_PATH folder with a backslash", [], {"COB_LIBRARY_PATH": self.path("a\\b")}, 7,
             "the runtime reads it as '/'"),
        ]:
            with self.subTest(label):
                done = run(*args, cwd=self.dir, env=env)
                self.assertEqual(done.returncode, code, done.stderr[:300])
                self.assertIn(message, done.stderr.decode())
                self.assertNotIn(b"ZORIVEL:", done.stdout)

    def test_settings_at_the_runtime_s_bounds_work(self):
        longest = self.folder_of_length(2035)
        os.mkdir(self.path("e"))
        # The runtime copies COB_LIBRARY_PATH, ${NAME} expanded, into an 8 KiB
        # buffer on its stack; the inspector reads the folders as they are
        # written and keeps the variable from the runtime.
        os.environ["ZORIVEL_HUGE"] = "x" * 9000
        self.addCleanup(os.environ.pop, "ZORIVEL_HUGE")
        for label, args, env, module in [
            ("--module-dir of 2,035 bytes", ["--module-dir", longest], None, longest),
            ("COB_LIBRARY_PATH of 1,000 entries", [],
             {"COB_LIBRARY_PATH": ":".join(["e"] * 999 + [MODULE_DIR])}, MODULE_DIR),
            ("COB_LIBRARY_PATH of 9,000 bytes", [],
             {"COB_LIBRARY_PATH": ":".join(["x" * 99] * 90 + [MODULE_DIR])}, MODULE_DIR),
            ("COB_LIBRARY_PATH that expands past the runtime's buffer", [],
             {"COB_LIBRARY_PATH": "${ZORIVEL_HUGE}:" + MODULE_DIR}, MODULE_DIR),
        ]:
            with self.subTest(label):
                self.assertEqual(self.module_of(*args, env=env),
                                 os.path.join(os.path.realpath(module), "ZORIVEL.so"))

    def test_what_would_call_another_module_or_hang_is_refused(self):
        odd = {}
        for kind in ("fifo", "folder", "device"):
            odd[kind] = self.path(kind)
            os.mkdir(odd[kind])
        os.mkfifo(os.path.join(odd["fifo"], "ZORIVEL.so"))
        os.mkdir(os.path.join(odd["folder"], "ZORIVEL.so"))
        os.symlink("/dev/zero", os.path.join(odd["device"], "ZORIVEL.so"))
        for label, args, env, code, message in [
            ("COB_PRE_LOAD", [], {"COB_PRE_LOAD": os.path.join(MODULE_DIR, "ZORIVEL.so")}, 7,
             "COB_PRE_LOAD is set"),
            ("a FIFO", ["--module-dir", odd["fifo"]], None, 1, "not a regular file"),
            ("a folder", ["--module-dir", odd["folder"]], None, 1, "not a regular file"),
            ("a link to a device", ["--module-dir", odd["device"]], None, 1, "not a regular file"),
        ]:
            with self.subTest(label):
                done = run(*args, cwd=self.dir, env=env, timeout=20)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")

    def test_a_module_in_the_working_folder_does_not_take_over(self):
        # The runtime would look in the working folder first.
        self.write("ZORIVEL.so", b"not a shared library")
        self.assertEqual(self.module_of("--module-dir", MODULE_DIR),
                         os.path.realpath(os.path.join(MODULE_DIR, "ZORIVEL.so")))


class Errors(Case):
    def fails(self, args, code, env=None):
        done = run(*args, cwd=self.dir, env=env)
        self.assertEqual(done.returncode, code, done.stderr.decode())
        self.assertNotIn(b"ZORIVEL:", done.stdout, "the module must not have been called")
        return done.stderr.decode()

    def test_module_not_found(self):
        empty, other = self.path("empty"), self.path("other")
        os.mkdir(empty)
        os.mkdir(other)
        for label, args, env, named in [
            ("--module-dir", ["--module-dir", empty], None, [empty]),
            ("missing folder", ["--module-dir", self.path("gone")], None, [self.path("gone")]),
            ("COB_LIBRARY_PATH", [], {"COB_LIBRARY_PATH": empty + ":" + other}, [empty, other]),
        ]:
            with self.subTest(label):
                message = self.fails(args, 1, env)
                self.assertIn("ZORIVEL.so", message)
                for folder in named:
                    self.assertIn(folder, message)

    def test_image_of_the_wrong_size(self):
        for size in (0, 576, 578):
            with self.subTest(size=size):
                path = self.write("area.img", image()[:size] + b"\0" * max(0, size - 577))
                message = self.fails(["--image", path], 4)
                self.assertIn(path, message)
                self.assertIn("is longer than 577 bytes" if size > 577 else "is %d bytes long" % size, message)
        self.assertIn(self.path("none.img"), self.fails(["--image", self.path("none.img")], 4))

    def test_usage_errors(self):
        for args, mentioned in [
            (["--bogus"], "--bogus"),
            (["-x"], "-x"),
            (["stray"], "stray"),
            (["--format", "xml"], "xml"),
            (["--format"], "--format"),
            (["--image="], "--image"),
            (["--image", "a.img", "--module-dir", MODULE_DIR], "--module-dir"),
        ]:
            with self.subTest(args=args):
                # The message and the pointer to --help, not the whole text.
                first, second = self.fails(args, 2).splitlines()
                self.assertIn(mentioned, first)
                self.assertEqual(second, "Try 'zorivel-inspect --help' for more information.")

    def test_help_names_every_option_and_exit_code(self):
        done = run("--help", cwd=self.dir)
        self.assertEqual(done.returncode, 0)
        text = done.stdout.decode()
        for word in ["--format", "table", "json", "hex", "--image", "--dump", "--module-dir",
                     "COB_LIBRARY_PATH", MODULE_DIR, "--help", "Exit codes"]:
            self.assertIn(word, text)
        codes = [line.split()[0] for line in text.split("Exit codes:")[1].splitlines() if line[:3].strip().isdigit()]
        self.assertEqual(codes, [str(code) for code in range(9)])

    def test_manual_page_names_the_folder_under_any_prefix(self):
        # The page is one file for the configured prefix, an install with
        # --prefix and a moved installation: it names PREFIX, not the one
        # configured.
        prefix = self.path("elsewhere")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                       check=True, capture_output=True, timeout=60)
        installed = os.path.join(prefix, "share", "man", "man1", "zorivel-inspect.1")
        for label, page_file in [("built", MANUAL), ("installed with --prefix", installed)]:
            with self.subTest(label):
                done = subprocess.run(["man", "--warnings", "-l", page_file], capture_output=True, text=True,
                                      env=dict(os.environ, MANWIDTH="200"), timeout=60)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                page = done.stdout
                for word in ["EXIT STATUS", "--format", "raw", "--image", "--check", "--dump", "--module-dir",
                             "COB_LIBRARY_PATH", "COB_PRE_LOAD", "PREFIX/%s/ZORIVEL.so" % INSTALLED_MODULE_DIR,
                             "/proc/self/exe", os.path.relpath(INSTALLED_MODULE_DIR, "bin")]:
                    self.assertIn(word, page)
                for folder in (BUILD_DIR, INSTALL_PREFIX + "/", prefix):
                    self.assertNotIn(folder, page)
                status = page.split("EXIT STATUS")[1].split("ENVIRONMENT")[0]
                self.assertEqual(re.findall(r"^ {7}(\d) ", status, re.M), [str(n) for n in range(9)])


class HostileNames(Case):
    """Names from outside reach the terminal escaped, and JSON exactly."""

    def assert_safe(self, done):
        for stream in (done.stdout, done.stderr):
            self.assertNotIn(b"\x1b", stream)
            self.assertNotIn(b"\x07", stream)

    def test_table_rows_and_messages_escape_control_bytes(self):
        name = self.write(HOSTILE + ".img", image())
        folder = self.path(HOSTILE)
        os.mkdir(folder)
        shutil.copy(os.path.join(MODULE_DIR, "ZORIVEL.so"), folder)
        empty = self.path("empty" + HOSTILE)
        os.mkdir(empty)
        for label, args, code, stream in [
            ("image row", ["--image", name], 0, "stdout"),
            ("module row", ["--module-dir", folder], 0, "stdout"),
            ("missing image", ["--image", name + "x"], 4, "stderr"),
            ("dump", ["--image", name, "--dump", self.path("gone/" + HOSTILE)], 4, "stderr"),
            ("module not found", ["--module-dir", empty], 1, "stderr"),
            ("usage", ["--" + HOSTILE], 2, "stderr"),
            ("COB_LIBRARY_PATH", [], 1, "stderr"),
        ]:
            with self.subTest(label):
                done = run(*args, cwd=self.dir, env={"COB_LIBRARY_PATH": empty})
                self.assertEqual(done.returncode, code, done.stderr)
                self.assert_safe(done)
                self.assertIn(HOSTILE_SHOWN, getattr(done, stream).decode())

    def test_what_the_runtime_writes_as_it_starts_is_escaped(self):
        for label, env, code, message in [
            ("COB_RUNTIME_CONFIG", {"COB_RUNTIME_CONFIG": "/x" + HOSTILE}, 7,
             "the libcob runtime did not start"),
            ("a setting the runtime ignores", {"COB_PHYSICAL_CANCEL": HOSTILE}, 0, "invalid value"),
        ]:
            with self.subTest(label):
                done = run("--format", "json", cwd=self.dir, env=env)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assert_safe(done)
                self.assertIn(HOSTILE_SHOWN, done.stderr.decode())
                self.assertIn(message, done.stderr.decode())

    def test_table_escapes_utf8_like_area_text(self):
        path = self.write("café.img", image())
        done = run("--image", path, cwd=self.dir)
        self.assertIn("caf\\xC3\\xA9.img", done.stdout.decode("ascii"))

    def test_json_gives_names_back_exactly_when_valid_utf8(self):
        folder = self.path("modulé " + HOSTILE)
        os.mkdir(folder)
        shutil.copy(os.path.join(MODULE_DIR, "ZORIVEL.so"), folder)
        done = run("--module-dir", folder, "--format", "json", cwd=self.dir)
        self.assert_safe(done)
        self.assertEqual(json.loads(done.stdout.decode("ascii"))["module"],
                         os.path.join(folder, "ZORIVEL.so"))
        for name in ["café.img", "日本.img", HOSTILE + ".img"]:
            with self.subTest(name=name):
                path = self.write(name, image())
                done = run("--image", path, "--format", "json", cwd=self.dir)
                self.assert_safe(done)
                self.assertEqual(json.loads(done.stdout.decode("ascii"))["image"], path)

    def test_json_writes_invalid_utf8_as_replacement_characters(self):
        path = os.path.join(self.dir.encode(), b"bad\xff\xc3.img")
        with open(path, "wb") as f:
            f.write(image())
        done = run(b"--image", path, b"--format", b"json", cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        report = json.loads(done.stdout.decode("ascii"))
        self.assertEqual(report["image"], self.dir + "/bad\ufffd\ufffd.img")


class BoundedInput(Case):
    """Input that is not an area is refused at once, in constant memory."""

    # Far below the 1 GiB that reading a whole 1 GiB file would need. Under
    # an emulator, which reserves more than that for itself, the inputs are
    # still refused but the memory is not bounded: the host's run checks it.
    MEMORY = staticmethod(None if EMULATOR else limited(AS=64 << 20))

    def test_huge_and_endless_inputs_refused_under_a_memory_limit(self):
        sparse = self.path("huge.img")
        with open(sparse, "wb") as f:
            f.truncate(1 << 30)
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        for label, path, stdin, message in [
            ("1 GiB sparse file", sparse, None, "is longer than 577 bytes"),
            ("/dev/zero", "/dev/zero", None, "is longer than 577 bytes"),
            ("pipe one byte long", "/dev/stdin", image() + b"x", "is longer than 577 bytes"),
            ("short pipe", "/dev/stdin", image()[:100], "is 100 bytes long, not 577"),
            ("folder", self.dir, None, "Is a directory"),
            ("FIFO with no writer", fifo, None, "no process writes to it"),
        ]:
            with self.subTest(label):
                done = run("--image", path, cwd=self.dir, input=stdin,
                           preexec_fn=self.MEMORY)
                self.assertEqual(done.returncode, 4, done.stderr)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")

    def test_an_area_through_a_pipe_is_read(self):
        done = run("--image", "/dev/stdin", "--format", "json", cwd=self.dir,
                   input=image(), preexec_fn=self.MEMORY)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.check_json_area(json.loads(done.stdout))


class Dump(Case):
    """--dump makes a new file and replaces nothing; --format raw writes the
    bytes to standard output, for the shell's redirections and pipes."""

    REFUSED = "exists: remove it first, or write the image to standard output with --format raw"

    def state(self, path):
        """What a refused dump must leave as it was: the name's own inode,
        mode, owner and links, and the bytes of a file it names."""
        st = os.lstat(path)
        content = None
        if os.path.isfile(path):  # through a link too; no FIFO is opened
            with open(path, "rb") as f:
                content = f.read()
        return (st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_nlink, content)

    def test_every_kind_of_existing_name_is_refused_and_left_as_it_was(self):
        source = self.write("area.img", image())
        other = 65534 if os.geteuid() == 0 else os.geteuid()
        setuid = self.write("setuid", b"#!/bin/sh\necho run as its owner\n")
        os.chown(setuid, other, other)
        os.chmod(setuid, 0o4755)
        victim = self.write("victim", b"my notes")
        os.symlink(victim, self.path("link"))
        os.symlink(self.path("nothing"), self.path("dangling"))
        os.link(victim, self.path("hard"))
        os.mkfifo(self.path("fifo"))
        os.mkdir(self.path("folder"))
        for label, target in [("a file", self.write("old.img", b"the old dump")),
                              ("a setuid file (as root, another user's)", setuid),
                              ("a link to a file", self.path("link")),
                              ("a link to nothing", self.path("dangling")),
                              ("a second hard link", self.path("hard")),
                              ("a FIFO nobody reads", self.path("fifo")),
                              ("a device", "/dev/null"),
                              ("a folder", self.path("folder"))]:
            for args in (["--image", source], ["--format", "json"]):
                with self.subTest(label, args=args):
                    before = self.state(target)
                    done = run(*args, "--dump", target, cwd=self.dir, timeout=20)
                    self.assertEqual(done.returncode, 4, done.stderr)
                    self.assertIn("'%s' %s" % (target, self.REFUSED), done.stderr.decode())
                    self.assertEqual(self.state(target), before)
                    self.assertEqual(done.stdout, b"")
        self.assertFalse(os.path.lexists(self.path("nothing")), "a dangling link's target is not made")
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"my notes")

    def test_a_new_file_holds_the_image_with_the_umask_s_mode(self):
        crafted = image(counts=(1, 2))
        source = self.write("area.img", crafted)
        for label, args, mask, content in [("after a call", [], 0o022, image()),
                                           ("of an image", ["--image", source], 0o077, crafted)]:
            with self.subTest(label):
                target = self.path("new-%o.img" % mask)
                done = run(*args, "--dump", target, cwd=self.dir, preexec_fn=lambda m=mask: os.umask(m))
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), content)
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o666 & ~mask)

    def test_a_failed_write_leaves_no_file(self):
        source = self.write("area.img", image())
        for label, target, kwargs, message in [
            ("file-size limit", self.path("cut.img"), {"preexec_fn": limited(FSIZE=100)}, "File too large"),
            ("no such folder", self.path("no/such/folder/dump.img"), {}, "No such file or directory"),
            ("name too long", self.path("b" * 252 + ".img"), {}, "File name too long"),
        ]:
            with self.subTest(label):
                done = run("--image", source, "--dump", target, cwd=self.dir, **kwargs)
                self.assertEqual(done.returncode, 4, done.stderr)
                self.assertIn(message, done.stderr.decode())
                self.assertFalse(os.path.lexists(target))
        longest = self.path("a" * 251 + ".img")
        done = run("--image", source, "--dump", longest, cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_raw_is_the_577_bytes_alone(self):
        crafted = image(counts=(10, 10), trailer_2=b"\n\r\x1a\xff")
        source = self.write("area.img", crafted)
        redirected = self.path("redirected.img")
        for label, args, content in [("after a call", [], image()),
                                     ("of an image", ["--image", source], crafted),
                                     ("with a dump beside", ["--dump", self.path("beside.img")], image())]:
            with self.subTest(label):
                with open(redirected, "wb") as f:
                    done = run(*args, "--format", "raw", cwd=self.dir, stdout=f)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(redirected, "rb") as f:
                    self.assertEqual(f.read(), content)
                if "--dump" not in args:
                    piped = run(*args, "--format", "raw", cwd=self.dir)
                    self.assertEqual((piped.returncode, piped.stdout), (0, content))
        with open(self.path("beside.img"), "rb") as f:
            self.assertEqual(f.read(), image())
        done = run("--image", source, "--check", "--format", "raw", cwd=self.dir)
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertIn("--check and --format raw exclude each other", done.stderr.decode())


class CheckedOutput(Case):
    """A failed write of standard output never ends in exit 0."""

    def modes(self):
        source = self.write("area.img", image())
        return [["--format", f] for f in ("table", "json", "hex")] + [
            ["--image", source, "--format", "hex"], ["--image", source, "--check"],
            ["--help"]]

    def test_full_closed_and_limited_standard_output(self):
        limit = open(self.path("limited.out"), "wb")
        self.addCleanup(limit.close)
        full = open("/dev/full", "wb")
        self.addCleanup(full.close)
        # zorivel-inspect | true: the runtime's handler would end it with SIGPIPE.
        reader, closed_pipe = os.pipe()
        os.close(reader)
        self.addCleanup(os.close, closed_pipe)
        for label, kwargs, message in [
            ("closed pipe", {"stdout": closed_pipe}, "Broken pipe"),
            ("/dev/full", {"stdout": full}, "No space left on device"),
            ("closed", {"stdout": None, "preexec_fn": lambda: os.close(1)}, "standard output is closed"),
            ("file-size limit", {"stdout": limit, "preexec_fn": limited(FSIZE=64)}, "File too large"),
        ]:
            for args in self.modes():
                with self.subTest(label, args=args):
                    done = run(*args, cwd=self.dir, **kwargs)
                    self.assertEqual(done.returncode, 5, done.stderr)
                    self.assertIn(message, done.stderr.decode())

    def test_no_temporary_file_is_needed(self):
        # The module's line is kept in memory: TMPDIR does not matter.
        done = run("--format", "json", cwd=self.dir, env={"TMPDIR": self.path("none")})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(json.loads(done.stdout)["summary_line"], SUMMARY)

    def test_json_is_one_document_or_the_run_fails_with_few_descriptors(self):
        outcomes = set()
        for files in range(4, 17):
            with self.subTest(files=files):
                done = run("--format", "json", cwd=self.dir, preexec_fn=limited(NOFILE=files))
                outcomes.add(done.returncode)
                if done.returncode == 0:
                    self.assertEqual(json.loads(done.stdout)["summary_line"], SUMMARY)
                else:
                    self.assertEqual(done.returncode, 5, done.stderr)
                    self.assertEqual(done.stdout, b"")
                    self.assertIn("Too many open files", done.stderr.decode())
        self.assertEqual(outcomes, {0, 5}, "both a refused and a whole run")


class Check(Case):
    """--check compares an image with the area that a call writes."""

    def changed(self):
        plans = list(PLANS)
        plans[0] = ("P01", "HACKED\x1b[", *PLANS[0][2:])
        return self.write("two.img", image(plans, counts=(9, oracle.COUNTS[1])))

    def test_identical_image(self):
        path = self.write("same.img", image())
        table = self.call("--image", path, "--check")
        self.assertIn("none: the image holds what ZORIVEL wrote", table)
        self.assertNotIn("Tariff plans", table)
        hex_dump = self.call("--image", path, "--check", "--format", "hex")
        self.assertEqual(hex_dump.split(), ["offset", "field", "image", "value", "module", "value"])
        report = json.loads(self.call("--image", path, "--check", "--format", "json"))
        self.assertEqual((report["source"], report["image"], report["differences"]),
                         ("check", path, []))
        self.assertEqual(report["summary_line"], SUMMARY)

    def test_two_fields_changed(self):
        path = self.changed()
        results = {f: run("--image", path, "--check", "--format", f, cwd=self.dir)
                   for f in ("table", "hex", "json")}
        for fmt, done in results.items():
            with self.subTest(format=fmt):
                self.assertEqual(done.returncode, 6, done.stderr)
                self.assertNotIn(b"\x1b", done.stdout)
        table = results["table"].stdout.decode().splitlines()
        rows = [line.split() for line in table[table.index("Differences") + 1:]]
        self.assertEqual(rows, [["offset", "field", "entry", "image", "module"],
                                ["3", "plan-name", "1", "HACKED\\x1B[", PLANS[0][1].strip()],
                                ["145", "tariff-count", "9", str(oracle.COUNTS[0])]])
        header, *lines = results["hex"].stdout.decode().splitlines()[1:]
        starts = [0]
        for name in ["field", "image", "value", "module", "value"]:
            starts.append(header.index(name, starts[-1] + 1))
        rows = [[line[a:b].strip() for a, b in zip(starts, starts[1:] + [None])] for line in lines]
        self.assertEqual(rows, [
            ["3", "plan-name(1)", "48 41 43 4B 45 44 1B 5B", '"HACKED\\x1B["',
             PLANS[0][1].encode().hex(" ").upper(), '"%s"' % PLANS[0][1]],
            ["145", "tariff-count", "09", "9", "%02X" % oracle.COUNTS[0], str(oracle.COUNTS[0])]])
        report = json.loads(results["json"].stdout)
        self.assertEqual(report["differences"], [
            {"offset": 3, "field": "plan-name", "entry": 1, "image": "HACKED\x1b[",
             "module": PLANS[0][1]},
            {"offset": 145, "field": "tariff-count", "entry": None, "image": 9, "module": oracle.COUNTS[0]}])

    def test_check_errors(self):
        path = self.changed()
        empty = self.path("empty")
        os.mkdir(empty)
        for args, code, message in [
            (["--check"], 2, "--check needs --image"),
            (["--image", path, "--check", "--dump", self.path("x.img")], 2, "--dump"),
            (["--image", path, "--check", "--module-dir", empty], 1, "not found"),
            (["--image", self.path("none.img"), "--check"], 4, "none.img"),
        ]:
            with self.subTest(args=args):
                done = run(*args, cwd=self.dir)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr.decode())
                self.assertNotIn(b"ZORIVEL:", done.stdout)


def in_mount_namespace(script, command, **kwargs):
    """command run by sh after script in a mount namespace of its own (as a
    user who is not root, inside a user namespace as well)."""
    mapped = [] if os.geteuid() == 0 else ["--map-root-user"]
    return subprocess.run(["unshare", "--mount", *mapped, "sh", "-c", script + ' && exec "$@"', "sh", *command],
                          capture_output=True, timeout=60, **kwargs)


def mount_namespace_or_skip(script, purpose):
    """Skips the case where script cannot run in a mount namespace (root
    always can; CI=true fails then)."""
    probe = in_mount_namespace(script, ["true"])
    if probe.returncode != 0:
        skip.case("no mount namespace %s: %s" % (purpose, probe.stderr.decode().strip()),
                  anywhere=os.geteuid() != 0)


def run_measured(args, env):
    """run's result with the peak resident size of the inspector, in KiB."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        child = subprocess.Popen([*EMULATOR, INSPECTOR, *args], stdout=out, stderr=err,
                                 env=dict(os.environ, **env))
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(args, child.returncode, out.read(), err.read()), usage.ru_maxrss


class CallFaults(Case):
    """A module that ends the process, prints terminal controls or floods
    standard output: the run says so with a status of its own, escaped, in
    bounded memory."""

    def setUp(self):
        super().setUp()
        if not FIXTURE_DIR:
            skip.case("no fixture module: it is built for Linux hosts", anywhere=True)

    def test_the_module_s_faults(self):
        ended = "the module or the libcob runtime ended the process during the call"
        for label, mode, code, shown, message in [
            ("exit during the call", "exit", 8, b"", ended),
            ("exit while it loads", "exit-on-load", 8, b"", ended),
            ("terminal controls in its line", "escape", 0, b"ZORIVEL: \\x1B]0;pwned\\x07\\x1B[2J loaded\n", None),
            ("300 MiB on standard output", "noise", 8, b"",
             "the module wrote more than 65536 bytes to standard output during the call"),
        ]:
            for fmt in ("table", "json"):
                with self.subTest(label, format=fmt):
                    done, peak = run_measured(["--module-dir", FIXTURE_DIR, "--format", fmt],
                                              {"ZORIVEL_FIXTURE": mode})
                    self.assertEqual(done.returncode, code, done.stderr[:500])
                    if message:
                        self.assertIn(message, done.stderr.decode())
                    for stream in (done.stdout, done.stderr):
                        self.assertNotIn(b"\x1b", stream)
                    if code != 0:
                        self.assertEqual(done.stdout, b"")
                    elif fmt == "table":
                        self.assertTrue(done.stdout.startswith(shown), done.stdout[:200])
                    else:
                        self.assertEqual(json.loads(done.stdout)["summary_line"],
                                         "ZORIVEL: \x1b]0;pwned\x07\x1b[2J loaded")
                    self.assertLess(peak, 100 << 10, "peak resident KiB")

    def test_a_flood_on_standard_error_is_cut_short(self):
        done, peak = run_measured(["--module-dir", FIXTURE_DIR, "--format", "json"],
                                  {"ZORIVEL_FIXTURE": "error-noise"})
        self.assertEqual(done.returncode, 0, done.stderr[-300:])
        self.assertEqual(json.loads(done.stdout)["summary_line"], "")
        # The first 64 KiB written, made a line: the runtime's own messages
        # first (Debian 13's libcob starts libxml2, which may warn), then
        # the module's flood.
        cut = b"zorivel-inspect: the runtime's messages are cut short\n"
        self.assertTrue(done.stderr.endswith(b"x" * 60000 + b"\n" + cut), done.stderr[-200:])
        self.assertEqual(len(done.stderr), 65536 + 1 + len(cut), done.stderr[:300])
        self.assertLess(peak, 100 << 10, "peak resident KiB")


class RuntimeRange(Case):
    """The runtime in use is checked against the supported range, both ends."""

    def test_versions_at_both_ends(self):
        if not FAKE_VERSION:
            skip.case("no preloadable version answer: it is built for Linux hosts", anywhere=True)
        low = tuple(int(n) for n in COB_MIN.split("."))
        high = tuple(int(n) for n in COB_BELOW.split("."))
        below_low = "%d.%d.9" % (low[0], low[1] - 1) if low[1] else "%d.99.0" % (low[0] - 1)
        for version, code, message in [
            (below_low, 3, "is %s, older than %s, which ZORIVEL needs" % (below_low, COB_MIN)),
            ("%d.%d.0" % low, 0, None),
            ("%d.99.9" % (high[0] - 1) if high[1] == 0 else "%d.%d.9" % (high[0], high[1] - 1), 0, None),
            ("%d.%d.0" % high, 3, "of the %s line or later" % COB_BELOW),
            ("%d.1.2" % (high[0] + 1), 3, "of the %s line or later" % COB_BELOW),
        ]:
            with self.subTest(version=version):
                done = run("--format", "json", "--module-dir", MODULE_DIR, cwd=self.dir,
                           env={"LD_PRELOAD": FAKE_VERSION, "ZORIVEL_FAKE_VERSION": version})
                self.assertEqual(done.returncode, code, done.stderr)
                if message:
                    self.assertIn(message, done.stderr.decode())
                    self.assertEqual(done.stdout, b"")
                else:
                    self.assertEqual(json.loads(done.stdout)["runtime"], version)


class OldRuntime(Case):
    """A real libcob older than the range, ahead on LD_LIBRARY_PATH."""

    def test_runtime_older_than_the_range(self):
        if not OLD_LIBCOB:
            skip.case(os.environ.get("ZORIVEL_OLD_LIBCOB_MISSING", "no libcob older than " + COB_MIN),
                      anywhere=os.environ.get("ZORIVEL_OLD_LIBCOB_MUST_RUN") != "1")
        major, minor, patch = ctypes.c_int(0), ctypes.c_int(0), ctypes.c_int(0)
        ctypes.CDLL(OLD_LIBCOB).set_libcob_version(ctypes.byref(major), ctypes.byref(minor),
                                                   ctypes.byref(patch))
        old = "%d.%d.%d" % (major.value, minor.value, patch.value)
        # LD_LIBRARY_PATH comes before the inspector's own run path.
        done = run("--module-dir", MODULE_DIR, cwd=self.dir, env={"LD_LIBRARY_PATH": os.path.dirname(OLD_LIBCOB)})
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn("is %s, older than %s" % (old, COB_MIN), done.stderr.decode())
        self.assertNotIn(b"ZORIVEL:", done.stdout)


class WithoutProc(Case):
    """Where /proc cannot be read (a tmpfs over it, as in some containers)
    the program cannot tell its own folder: it has no default folder, and
    loads no module from a folder relative to the working one."""

    def test_no_module_from_a_relative_folder(self):
        hide = "mount -t tmpfs none /proc"
        mount_namespace_or_skip(hide, "to hide /proc in")
        work = self.path("shared/work")
        os.makedirs(work)
        # Where the build's and the installation's relative folders lead.
        for planted in ("..", "../lib/zorivel", "."):
            os.makedirs(os.path.join(work, planted), exist_ok=True)
            shutil.copy(os.path.join(MODULE_DIR, "ZORIVEL.so"), os.path.join(work, planted))
        env = {k: v for k, v in os.environ.items() if k != "COB_LIBRARY_PATH"}
        done = in_mount_namespace(hide, [*EMULATOR, INSPECTOR], cwd=work, env=env)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertNotIn(b"ZORIVEL:", done.stdout)
        self.assertIn("there is no default folder for ZORIVEL.so: name one with --module-dir",
                      done.stderr.decode())
        shown = in_mount_namespace(hide, [*EMULATOR, INSPECTOR, "--help"], cwd=work, env=env)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("(none: this program cannot tell its own folder)", shown.stdout.decode())
        named = in_mount_namespace(hide, [*EMULATOR, INSPECTOR, "--module-dir", MODULE_DIR], cwd=work, env=env)
        self.assertEqual(named.returncode, 0, named.stderr)
        self.assertTrue(named.stdout.decode().startswith(SUMMARY + "\n"))


class ReadOnlyTmp(Case):
    def test_a_read_only_tmp_does_not_matter(self):
        # /tmp is made read-only in place: the build may lie in it.
        readonly = "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp"
        mount_namespace_or_skip(readonly, "for a read-only /tmp")
        done = in_mount_namespace(readonly, [*EMULATOR, INSPECTOR, "--format", "json"], cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(json.loads(done.stdout)["summary_line"], SUMMARY)


def windows_path(path):
    """A path of the build machine as a Windows program under wine names it."""
    return "Z:" + path.replace("/", "\\")


class Windows(Case):
    """The Windows inspector with Windows names: '\\' in folders, ';'
    between them, the system's own error texts, paths shown as written."""

    def setUp(self):
        super().setUp()
        if not ON_WINDOWS:
            skip.case("the Windows inspector's cases", anywhere=True)

    def test_native_folder_names(self):
        native, missing = windows_path(MODULE_DIR), windows_path(self.path("missing"))
        for label, args, env in [("--module-dir", ["--module-dir", native], {"COB_LIBRARY_PATH": missing}),
                                 ("COB_LIBRARY_PATH", [], {"COB_LIBRARY_PATH": missing + ";" + native})]:
            with self.subTest(label):
                text = self.call(*args, env=env)
                module = next(line for line in text.splitlines() if line.strip().startswith("module"))
                self.assertIn(native.lower() + "\\zorivel.dll", module.lower())
                self.assertNotIn("\\\\", module)

    def test_errors_say_what_the_system_says(self):
        source = self.write("area.img", image())
        self.write("old.img", b"old")
        missing = windows_path(self.path("missing"))
        for label, args, code, message in [
            ("missing image", ["--image", windows_path(self.path("none.img"))], 4, "No such file or directory"),
            ("folder as image", ["--image", windows_path(self.dir)], 4, "Is a directory"),
            ("existing dump", ["--image", source, "--dump", windows_path(self.path("old.img"))], 4,
             "--format raw"),
            ("the NUL device as dump", ["--image", source, "--dump", "NUL"], 4, "--format raw"),
            ("module not found", ["--module-dir", missing], 1, "searched: " + missing),
            # DIR\ZORIVEL.dll, one byte longer than on Linux, is cut at 2,046 bytes.
            ("folder of 2,035 bytes", ["--module-dir", "Z:\\" + "d" * 2032], 2, "longer than 2034 bytes"),
        ]:
            with self.subTest(label):
                done = run(*args, cwd=self.dir)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr.decode())
        with open(self.path("old.img"), "rb") as f:
            self.assertEqual(f.read(), b"old")

    def test_raw_and_dump_are_binary(self):
        crafted = image(trailer_2=b"\n\r\n\x1a")
        source = self.write("area.img", crafted)
        done = run("--image", source, "--format", "raw", "--dump", windows_path(self.path("copy.img")), cwd=self.dir)
        self.assertEqual((done.returncode, done.stdout), (0, crafted), done.stderr)
        with open(self.path("copy.img"), "rb") as f:
            self.assertEqual(f.read(), crafted)


if __name__ == "__main__":
    skip.main()
