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
  ZORIVEL_MANUAL_MODULE_DIR  the module's folder that the page names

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
MANUAL_MODULE_DIR = os.environ["ZORIVEL_MANUAL_MODULE_DIR"]

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import oracle  # noqa: E402  (the tests' one source of the expected area)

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


def image(plans=PLANS, records=RECORDS, counts=(5, 8), trailer_1=5, trailer_2=b"\0\0\0\0"):
    """The 577 bytes of an area holding the given content."""
    data = b"".join(encode(p, TARIFF_WIDTHS) for p in plans)
    data += bytes(counts)
    data += b"".join(encode(r, CDR_WIDTHS) for r in records)
    data += struct.pack(">H", trailer_1) + trailer_2
    assert len(data) == 577
    return data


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
    return subprocess.run([*EMULATOR, INSPECTOR, *args], cwd=cwd, env=full_env, timeout=60, **kwargs)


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
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        if "json" in args:
            return done.stdout.decode("latin-1")
        first, _, rest = done.stdout.decode("latin-1").partition("\n")
        self.assertEqual(first, SUMMARY)
        lines = [line for line in rest.splitlines() if line.startswith("ZORIVEL:")]
        self.assertEqual(lines, [], "one summary line per call")
        return rest

    def check_json_area(self, report, plans=PLANS, records=RECORDS, counts=(5, 8),
                        trailer=(5, "00 00 00 00")):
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
            ["tariff-count", "5", "(room", "for", "5)"],
            ["cdr-count", "8", "(room", "for", "8)"],
            ["entry", "offset", *TARIFF_FIELDS],
            ["entry", "offset", *CDR_FIELDS],
            ["trailer-field-1", "5"],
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
        for name, value, align in [("cdr-id", "CDR0000001", "left"),
                                   ("start-time", "20250601083000", "left"),
                                   ("cdr-quantity", "120", "right"),
                                   ("cdr-flag", "N", "left")]:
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
            ("tariff-count", bytes([5]), "5"),
            ("cdr-quantity(5)", RECORDS[4][4].to_bytes(4, "big"), str(RECORDS[4][4])),
            ("cdr-flag(6)", RECORDS[5][6].encode("ascii"), '"%s"' % RECORDS[5][6]),
            ("trailer-field-1", bytes.fromhex("00 05"), "5"),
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
        installed = os.path.join(prefix, "lib", "zorivel")
        self.assertEqual(os.path.realpath(report["module"]),
                         os.path.realpath(os.path.join(installed, "ZORIVEL.so")))

        # It names and searches that folder alone, never the build folder.
        inspector = [*EMULATOR, os.path.join(prefix, "bin", "zorivel-inspect")]
        shown = subprocess.run([*inspector, "--help"], env=env, capture_output=True, timeout=60)
        self.assertIn("\n                      %s\n" % os.path.realpath(installed), shown.stdout.decode())
        os.remove(os.path.join(installed, "ZORIVEL.so"))
        done = subprocess.run(inspector, cwd=self.dir, env=env, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr.decode())
        self.assertIn("searched: %s (" % os.path.realpath(installed), done.stderr.decode())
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
        # would load DIR/ZORIVEL), reads '\\' as '/', and overruns its stack
        # with a COB_LIBRARY_PATH of 8 KiB.
        empty = self.path("empty")
        os.mkdir(empty)
        for label, args, env, code, message in [
            ("--module-dir with a backslash", ["--module-dir", self.path("a\\b")], None, 2,
             "cannot be used (the runtime reads it as '/')"),
            ("--module-dir of 2,036 bytes", ["--module-dir", self.folder_of_length(2036)], None, 2,
             "longer than 2035 bytes cannot be used"),
            ("--module-dir of 2,038 bytes", ["--module-dir", self.folder_of_length(2038)], None, 2,
             "longer than 2035 bytes cannot be used"),
            ("COB_LIBRARY_PATH of 9,000 bytes", [], {"COB_LIBRARY_PATH": "x" * 9000}, 7,
             "COB_LIBRARY_PATH is 9000 bytes long"),
            ("COB_LIBRARY_PATH of 10,000 entries", [], {"COB_LIBRARY_PATH": ":".join(["e"] * 10000)}, 7,
             "bytes long; the runtime handles"),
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
        # The runtime expands ${NAME} in its own copy; the inspector reads
        # the folders as they are written and keeps that copy from it.
        os.environ["ZORIVEL_HUGE"] = "x" * 9000
        self.addCleanup(os.environ.pop, "ZORIVEL_HUGE")
        for label, args, env, module in [
            ("--module-dir of 2,035 bytes", ["--module-dir", longest], None, longest),
            ("COB_LIBRARY_PATH of 1,000 entries", [],
             {"COB_LIBRARY_PATH": ":".join(["e"] * 999 + [MODULE_DIR])}, MODULE_DIR),
            ("COB_LIBRARY_PATH that expands past the runtime's buffer", [],
             {"COB_LIBRARY_PATH": "${ZORIVEL_HUGE}:" + MODULE_DIR}, MODULE_DIR),
        ]:
            with self.subTest(label):
                self.assertEqual(self.module_of(*args, env=env),
                                 os.path.join(os.path.realpath(module), "ZORIVEL.so"))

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
                self.assertIn("%d bytes" % size, message)
        self.assertIn(self.path("none.img"), self.fails(["--image", self.path("none.img")], 4))

    def test_dump_that_cannot_be_written(self):
        path = self.write("area.img", image())
        target = self.path("no/such/folder/dump.img")
        self.assertIn(target, self.fails(["--image", path, "--dump", target], 4))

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
                message = self.fails(args, 2)
                self.assertIn(mentioned, message)
                self.assertIn("Usage:", message)

    def test_help_names_every_option_and_exit_code(self):
        done = run("--help", cwd=self.dir)
        self.assertEqual(done.returncode, 0)
        text = done.stdout.decode()
        for word in ["--format", "table", "json", "hex", "--image", "--dump", "--module-dir",
                     "COB_LIBRARY_PATH", MODULE_DIR, "--help", "Exit codes"]:
            self.assertIn(word, text)
        codes = [line.split()[0] for line in text.split("Exit codes:")[1].splitlines() if line[:3].strip().isdigit()]
        self.assertEqual(codes, ["0", "1", "2", "3", "4", "5", "6", "7"])

    def test_manual_page_names_the_installed_folder(self):
        done = subprocess.run(["man", "--warnings", "-l", MANUAL], capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="200"), timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        page = done.stdout
        for word in ["EXIT STATUS", "--format", "--image", "--check", "--dump", "--module-dir",
                     "COB_LIBRARY_PATH", MANUAL_MODULE_DIR + "/ZORIVEL.so"]:
            self.assertIn(word, page)
        self.assertTrue(os.path.isabs(MANUAL_MODULE_DIR), MANUAL_MODULE_DIR)
        self.assertNotIn(BUILD_DIR, page)
        status = page.split("EXIT STATUS")[1].split("ENVIRONMENT")[0]
        self.assertEqual(re.findall(r"^ {7}(\d) ", status, re.M), [str(n) for n in range(8)])

    def test_runtime_older_than_3_2(self):
        if not OLD_LIBCOB:
            missing = os.environ.get("ZORIVEL_OLD_LIBCOB_MISSING", "no libcob older than 3.2")
            if os.environ.get("CI") == "true" and os.environ.get("ZORIVEL_OLD_LIBCOB_MUST_RUN") == "1":
                self.fail(missing)
            self.skipTest(missing)
        major, minor, patch = ctypes.c_int(0), ctypes.c_int(0), ctypes.c_int(0)
        ctypes.CDLL(OLD_LIBCOB).set_libcob_version(ctypes.byref(major), ctypes.byref(minor),
                                                   ctypes.byref(patch))
        if (major.value, minor.value) >= (3, 2):
            self.skipTest("%s is not older than 3.2" % OLD_LIBCOB)
        old = "%d.%d.%d" % (major.value, minor.value, patch.value)
        # LD_LIBRARY_PATH comes before the inspector's own run path.
        message = self.fails(["--module-dir", MODULE_DIR], 3,
                             {"LD_LIBRARY_PATH": os.path.dirname(OLD_LIBCOB)})
        self.assertIn(old, message)
        self.assertIn("3.2", message)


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
            ("1 GiB sparse file", sparse, None, "is 1073741824 bytes long, not 577"),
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


class SafeDump(Case):
    """--dump replaces a regular file only with a whole image."""

    def leftovers(self):
        return sorted(name for name in os.listdir(self.dir) if name.startswith("."))

    def test_failed_write_keeps_the_old_file(self):
        source = self.write("area.img", image())
        old = self.write("old.img", b"the old dump, kept")
        os.chmod(old, 0o640)
        done = run("--image", source, "--dump", old, cwd=self.dir,
                   preexec_fn=limited(FSIZE=100))
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("File too large", done.stderr.decode())
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"the old dump, kept")
        self.assertEqual(self.leftovers(), [])

    def test_whole_write_replaces_the_file_and_keeps_its_mode(self):
        source = self.write("area.img", image())
        old = self.write("old.img", b"the old dump")
        os.chmod(old, 0o640)
        link = self.path("link.img")
        os.symlink("old.img", link)
        for target in (old, link, self.path("new.img")):
            with self.subTest(target=os.path.basename(target)):
                done = run("--image", source, "--dump", target, cwd=self.dir)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), image())
        self.assertEqual(stat.S_IMODE(os.stat(old).st_mode), 0o640)
        self.assertTrue(os.path.islink(link), "the link is kept, its file replaced")
        self.assertEqual(self.leftovers(), [])

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root to run the inspector as another user")
    @unittest.skipIf(EMULATOR, "the target's libraries lie in the builder's cache, "
                     "which another user may not read")
    def test_a_read_only_file_is_not_replaced(self):
        # A rename ignores the file's own permissions; the dump must not.
        os.chmod(self.dir, 0o777)
        source = self.write("area.img", image())
        old = self.write("old.img", b"read only")
        os.chmod(old, 0o444)
        os.chown(old, 65534, -1)
        # The other user may not reach the build folder or the libcob that
        # the inspector is built against (both may lie in root's home): they
        # are copied where every user may read them.
        inspector = shutil.copy(INSPECTOR, self.path("zorivel-inspect"))
        libcob = shutil.copy(os.path.join(os.environ["LD_LIBRARY_PATH"].split(":")[0], "libcob.so.4"),
                             self.path("libcob.so.4"))
        os.chmod(libcob, 0o755)
        done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                               inspector, "--image", source, "--dump", old],
                              env=dict(os.environ, LD_LIBRARY_PATH=self.dir),
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("Permission denied", done.stderr.decode())
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"read only")

    def test_devices_and_pipes_are_written_not_replaced(self):
        source = self.write("area.img", image())
        done = run("--image", source, "--dump", "/dev/full", cwd=self.dir)
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("/dev/full': No space left on device", done.stderr.decode())
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))

        fifo = self.path("fifo")
        os.mkfifo(fifo)
        # With no reader it is an error at once, not a wait.
        done = run("--image", source, "--dump", fifo, cwd=self.dir)
        self.assertEqual(done.returncode, 4, done.stderr)
        self.assertIn("no process reads it", done.stderr.decode())
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        done = run("--image", source, "--dump", fifo, cwd=self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.read(reader, 1000), image())
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))

    def test_standard_output_and_error_are_written_not_replaced(self):
        # printf 'old log\n' > batch.log; zorivel-inspect --dump /dev/stdout >> batch.log
        source = self.write("area.img", image())
        log = self.path("batch.log")
        kept = self.write("kept.log", b"kept\n")
        other = os.open(kept, os.O_WRONLY | os.O_APPEND)
        self.addCleanup(os.close, other)
        for label, target, stream in [
            ("/dev/stdout", "/dev/stdout", "stdout"),
            ("/proc/self/fd/1", "/proc/self/fd/1", "stdout"),
            ("/dev/fd/1", "/dev/fd/1", "stdout"),
            ("the file itself", log, "stdout"),
            ("a link to it", self.path("link.log"), "stdout"),
            ("/dev/stderr", "/dev/stderr", "stderr"),
            ("/proc/self/fd/2", "/proc/self/fd/2", "stderr"),
            ("another process's descriptor", "/proc/%d/fd/%d" % (os.getpid(), other), None),
        ]:
            with self.subTest(label):
                with open(log, "wb") as f:
                    f.write(b"old log\n")
                if not os.path.lexists(self.path("link.log")):
                    os.symlink("batch.log", self.path("link.log"))
                with open(log, "ab") as f:
                    done = run("--image", source, "--dump", target, cwd=self.dir,
                               **({stream: f} if stream else {}))
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(log if stream else kept, "rb") as f:
                    written = f.read()
                first = b"old log\n" if stream else b"kept\n"
                self.assertEqual(written[:len(first) + 577], first + image(), "the old content kept")
                if stream == "stdout":
                    self.assertIn(b"Tariff plans", written[len(first) + 577:])
                elif not stream:
                    self.assertEqual(len(written), len(first) + 577)
                    os.ftruncate(other, 5)

    def test_names_up_to_the_system_s_limit(self):
        source = self.write("area.img", image())
        longest = self.path("a" * 251 + ".img")
        for label, target, code in [("new, 255 bytes", longest, 0), ("replaced, 255 bytes", longest, 0),
                                    ("256 bytes", self.path("b" * 252 + ".img"), 4)]:
            with self.subTest(label):
                done = run("--image", source, "--dump", target, cwd=self.dir)
                self.assertEqual(done.returncode, code, done.stderr)
                if code == 0:
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), image())
                else:
                    self.assertIn("File name too long", done.stderr.decode())
        self.assertEqual(self.leftovers(), [])

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("useradd") and shutil.which("setpriv"),
                         "needs root to add a second user who plants the link")
    def test_a_link_planted_by_another_user_is_refused(self):
        # As fs.protected_symlinks=1 would: not followed when it lies in a
        # sticky world-writable folder and belongs neither to the user nor
        # to the folder's owner.
        user = "zorivel-t%d" % os.getpid()
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", user],
                       check=True, capture_output=True, timeout=60)
        self.addCleanup(subprocess.run, ["userdel", user], capture_output=True, timeout=60)
        uid = int(subprocess.run(["id", "-u", user], check=True, capture_output=True, text=True).stdout)
        os.chmod(self.dir, 0o755)
        source = self.write("area.img", image())

        def planted(folder, mode, folder_owner, link_owner):
            os.mkdir(folder)
            os.chown(folder, folder_owner, -1)
            os.chmod(folder, mode)
            victim = self.write(os.path.basename(folder) + "-notes.txt", b"my notes")
            link = os.path.join(folder, "area.img")
            subprocess.run(["setpriv", "--reuid=%d" % link_owner, "--regid=%d" % link_owner,
                            "--clear-groups", "ln", "-s", victim, link], check=True, timeout=60)
            self.assertEqual(os.lstat(link).st_uid, link_owner)
            return link, victim

        for label, mode, folder_owner, link_owner, refused in [
            ("another user's link in a sticky shared folder", 0o1777, 0, uid, True),
            ("the user's own link there", 0o1777, 0, 0, False),
            ("the folder owner's link", 0o1777, uid, uid, False),
            ("another user's link in a folder that is not sticky", 0o777, 0, uid, False),
        ]:
            with self.subTest(label):
                link, victim = planted(self.path("shared%d%d%o" % (folder_owner, link_owner, mode)),
                                       mode, folder_owner, link_owner)
                done = run("--image", source, "--dump", link, cwd=self.dir)
                with open(victim, "rb") as f:
                    content = f.read()
                if refused:
                    self.assertEqual(done.returncode, 4, done.stderr)
                    self.assertIn("protected_symlinks", done.stderr.decode())
                    self.assertEqual(content, b"my notes")
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(content, image())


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
        # The module's line is kept in memory: TMPDIR and /tmp do not matter
        # (/tmp is made read-only in place: the build may lie in it).
        readonly_tmp = ["unshare", "--mount", *([] if os.geteuid() == 0 else ["--map-root-user"]), "sh", "-c",
                        'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec "$@"', "sh"]
        probe = subprocess.run([*readonly_tmp, "true"], capture_output=True, timeout=60)
        cases = [("TMPDIR not a folder", [], {"TMPDIR": self.path("none")})]
        if probe.returncode == 0:
            cases.append(("/tmp read-only", readonly_tmp, {}))
        for label, prefix, env in cases:
            with self.subTest(label):
                done = subprocess.run([*prefix, *EMULATOR, INSPECTOR, "--format", "json"], cwd=self.dir,
                                      env=dict(os.environ, **env), capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(json.loads(done.stdout)["summary_line"], SUMMARY)
        if probe.returncode != 0:
            self.skipTest("no mount namespace for a read-only /tmp: %s" % probe.stderr.decode().strip())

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
        return self.write("two.img", image(plans, counts=(9, 8)))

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
                                ["3", "plan-name", "1", "HACKED\\x1B[", "BASIC"],
                                ["145", "tariff-count", "9", "5"]])
        header, *lines = results["hex"].stdout.decode().splitlines()[1:]
        starts = [0]
        for name in ["field", "image", "value", "module", "value"]:
            starts.append(header.index(name, starts[-1] + 1))
        rows = [[line[a:b].strip() for a, b in zip(starts, starts[1:] + [None])] for line in lines]
        self.assertEqual(rows, [
            ["3", "plan-name(1)", "48 41 43 4B 45 44 1B 5B", '"HACKED\\x1B["',
             "42 41 53 49 43 20 20 20", '"BASIC   "'],
            ["145", "tariff-count", "09", "9", "05", "5"]])
        report = json.loads(results["json"].stdout)
        self.assertEqual(report["differences"], [
            {"offset": 3, "field": "plan-name", "entry": 1, "image": "HACKED\x1b[",
             "module": "BASIC   "},
            {"offset": 145, "field": "tariff-count", "entry": None, "image": 9, "module": 5}])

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
