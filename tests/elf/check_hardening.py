#!/usr/bin/env python3
"""Checks that the built module is the hardened, self-contained shared
library the runtime expects, reading it with readelf:

    check_hardening.py <ZORIVEL.so> <readelf> <compile_commands.json> <c++>

Every check runs; each failure is reported with what was found. The checks
on the compile flags read the build's compile_commands.json, since two of the
protections (stack protector, _FORTIFY_SOURCE) leave a trace in the binary
only where the code gives them something to protect.
"""
import json
import os
import re
import shlex
import subprocess
import sys

# libc functions that _FORTIFY_SOURCE replaces by a checking __<name>_chk.
FORTIFIABLE = {
    "memcpy", "mempcpy", "memmove", "memset", "strcpy", "stpcpy", "strncpy", "stpncpy",
    "strcat", "strncat", "sprintf", "snprintf", "vsprintf", "vsnprintf", "printf", "fprintf",
    "vprintf", "vfprintf", "read", "pread", "fgets", "fread", "gets", "realpath", "getcwd",
    "wcscpy", "wmemcpy", "wmemset", "poll", "recv", "recvfrom", "readlink",
}


class Elf:
    def __init__(self, path, readelf):
        self.path = path
        self.readelf = readelf

    def run(self, *options):
        return subprocess.run([self.readelf, "-W", *options, self.path], capture_output=True,
                              text=True, check=True).stdout

    def dynamic(self):
        """(tag, value) pairs of the dynamic section."""
        rows = []
        for line in self.run("-d").splitlines():
            m = re.match(r"\s*0x[0-9a-f]+\s+\((\w+)\)\s+(.*)$", line)
            if m:
                rows.append((m.group(1), m.group(2).strip()))
        return rows

    def segments(self):
        rows = []
        for line in self.run("-l").splitlines():
            parts = line.split()
            if parts and parts[0].startswith("GNU_") or parts[:1] == ["LOAD"]:
                # Type Offset VirtAddr PhysAddr FileSiz MemSiz Flg... Align
                rows.append((parts[0], " ".join(parts[6:-1])))
        return rows

    def header(self):
        """The word size in bytes (4 or 8) and byte order ("little" or "big")."""
        fields = dict(re.findall(r"^\s*(Class|Data):\s*(\S+)", self.run("-h"), re.M))
        width = {"ELF32": 4, "ELF64": 8}[fields["Class"]]
        order = "big" if "big" in fields["Data"] else "little"
        return width, order

    def sections(self):
        """name -> (address, file offset, size)"""
        found = {}
        for line in self.run("-S").splitlines():
            m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
            if m:
                found[m.group(1)] = tuple(int(g, 16) for g in m.group(2, 3, 4))
        return found

    def words(self, section, width, order):
        """address -> value of the words of a section's contents in the file."""
        address, offset, size = section
        with open(self.path, "rb") as f:
            f.seek(offset)
            data = f.read(size)
        return {address + k: int.from_bytes(data[k:k + width], order)
                for k in range(0, size - size % width, width)}

    def symbols(self, table):
        """Rows (value, type, bind, visibility, ndx, name) of .dynsym or .symtab."""
        rows, inside = [], False
        for line in self.run("--dyn-syms" if table == ".dynsym" else "--syms").splitlines():
            if line.startswith("Symbol table"):
                inside = f"'{table}'" in line
                continue
            m = re.match(r"\s*\d+:\s+([0-9a-f]+)\s+\d+\s+(\w+)\s+(\w+)\s+(\w+)\s+(\w+)\s*(\S*)", line)
            if inside and m:
                rows.append((int(m.group(1), 16), *m.group(2, 3, 4, 5), m.group(6)))
        return rows

    def relative_relocations(self):
        """offset -> addend of the relative relocations (R_X86_64_RELATIVE,
        R_386_RELATIVE, R_ARM_RELATIVE...: each machine's own name). A
        relocation that carries its addend (RELA: x86_64, aarch64, s390x)
        maps to it; one that does not (REL: i386, arm), whose addend is the
        word in place, maps to None."""
        found = {}
        for line in self.run("-r").splitlines():
            m = re.match(r"\s*([0-9a-f]+)\s+[0-9a-f]+\s+R_[0-9A-Z_]+_RELATIVE(?:\s+([0-9a-f]+))?\s*$",
                         line)
            if m:
                found[int(m.group(1), 16)] = int(m.group(2), 16) if m.group(2) else None
        return found


def module_compiles(compile_commands):
    """The compiler argument lists of the module's own sources."""
    with open(compile_commands, encoding="utf-8") as f:
        entries = json.load(f)
    found = []
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        if "-o" in args and args[args.index("-o") + 1].startswith("CMakeFiles/ZORIVEL.dir/"):
            found.append((e["file"], args, e["directory"]))
    return found


def last_flag(args, pattern):
    """The last argument matching pattern (the one that takes effect)."""
    hits = [a for a in args if re.fullmatch(pattern, a)]
    return hits[-1] if hits else None


def fortify_level(args):
    level = 0
    for a in args:
        if a == "-U_FORTIFY_SOURCE":
            level = 0
        elif a.startswith("-D_FORTIFY_SOURCE"):
            value = a.partition("=")[2]
            level = int(value) if value.isdigit() else 1
    return level


def probe_flags(cxx, args, directory, probe, marker):
    """Compiles the probe source with a module source's flags and tells
    whether the assembly names marker (and the compiler's complaints)."""
    flags = []
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a.endswith((".cpp", ".c", ".cc")) or a.startswith("-W"):
            continue
        flags.append(a)
    run = subprocess.run([cxx, *flags, "-x", "c++", "-S", "-o", "-", "-"], input=probe,
                         capture_output=True, text=True, cwd=directory, check=False)
    return run.returncode == 0 and marker in run.stdout, run.stderr.strip()


# A copy of unknown length into a fixed buffer: fortified flags make it a
# call of __memcpy_chk.
FORTIFY_PROBE = ("#include <string.h>\n"
                 "char buffer[8];\n"
                 "void probe(const char *s, unsigned long n) { memcpy(buffer, s, n); }\n")
# A local array whose address leaves the function: -fstack-protector-strong
# gives it a canary, checked through __stack_chk_fail.
STACK_PROBE = ("void keep(char *);\n"
               "void probe() { char buffer[8]; keep(buffer); }\n")
# What a library calls to have code run when it is unloaded or the process
# ends; the module registers nothing of the kind.
FINALISERS = {"__cxa_atexit", "atexit", "on_exit", "__cxa_finalize", "__cxa_thread_atexit",
              "__cxa_thread_atexit_impl"}


def main():
    path, readelf, compile_commands, cxx = sys.argv[1:5]
    elf = Elf(path, readelf)
    dynamic = elf.dynamic()
    tags = [t for t, _ in dynamic]
    values = lambda tag: [v for t, v in dynamic if t == tag]
    segments = dict(elf.segments())
    sections = elf.sections()
    dynsym = elf.symbols(".dynsym")
    symtab = elf.symbols(".symtab")
    compiles = module_compiles(compile_commands)
    failures = []

    def check(ok, what, found):
        if not ok:
            failures.append(f"{what}: found {found}")

    # The file and its identity.
    check(os.path.basename(path) == "ZORIVEL.so", "file name ZORIVEL.so", os.path.basename(path))
    check(values("SONAME") == ["Library soname: [ZORIVEL.so]"], "SONAME ZORIVEL.so", values("SONAME"))
    # libcob is the one dependency: no libstdc++ or libgcc_s (no C++ run
    # time), and no libc.so.6 either, since no function of the module takes
    # a stack canary (__stack_chk_fail) or calls the C library itself.
    needed = values("NEEDED")
    check(len(needed) == 1 and re.fullmatch(r"Shared library: \[libcob\.so\.\d+\]", needed[0]),
          "exactly one NEEDED entry, libcob", needed)

    # One exported symbol, everything else hidden.
    # The s390x linker also lists local section symbols (.init) in .dynsym;
    # a local symbol exports nothing.
    defined = [(t, b, v, name) for _, t, b, v, ndx, name in dynsym
               if ndx != "UND" and name and (t, b) != ("SECTION", "LOCAL")]
    check(defined == [("FUNC", "GLOBAL", "DEFAULT", "ZORIVEL")],
          "exactly one defined dynamic symbol, ZORIVEL FUNC GLOBAL DEFAULT", defined)

    # Full RELRO, no executable stack, no text relocations.
    flags = " ".join(values("FLAGS") + values("FLAGS_1"))
    check("GNU_RELRO" in segments, "a GNU_RELRO segment", sorted(segments))
    check(re.search(r"\bBIND_NOW\b", flags) and re.search(r"\bNOW\b", " ".join(values("FLAGS_1"))),
          "BIND_NOW and FLAGS_1 NOW (full RELRO)", flags or "no FLAGS")
    check("GNU_STACK" in segments and "E" not in segments.get("GNU_STACK", "E"),
          "GNU_STACK without E", segments.get("GNU_STACK", "no GNU_STACK"))
    check("TEXTREL" not in tags and "TEXTREL" not in flags, "no TEXTREL", flags)

    # Stack protector: in the flags of every source, and those flags give a
    # canary to a function whose local array's address leaves it. The
    # module's own functions keep no local whose address leaves them (the
    # static locals of frame/entry.cpp and load/call_records.cpp), so the
    # binary itself holds no canary.
    check(bool(compiles), "the module's compile commands", compile_commands)
    for source, args, directory in compiles:
        protector = last_flag(args, r"-f(no-)?stack-protector(-strong|-all|-explicit)?")
        check(protector in ("-fstack-protector-strong", "-fstack-protector-all"),
              f"-fstack-protector-strong for {source}", protector)
        ok, error = probe_flags(cxx, args, directory, STACK_PROBE, "__stack_chk_fail")
        check(ok, f"the flags of {source} protect a local array whose address escapes",
              error or "no __stack_chk_fail")
    imports = {name.split("@")[0] for _, _, _, _, ndx, name in dynsym if ndx == "UND"}
    check("__stack_chk_fail" not in imports, "no function with a canary (__stack_chk_fail)",
          sorted(imports))

    # _FORTIFY_SOURCE: level 2 or more with optimisation for every source,
    # and those flags really produce checking calls.
    for source, args, _ in compiles:
        level = fortify_level(args)
        opt = last_flag(args, r"-O[0-9sgz]?")
        check(level >= 2 and opt not in (None, "-O0"), f"_FORTIFY_SOURCE>=2 with -O for {source}",
              f"level {level}, {opt}")
    for source, args, directory in compiles:
        ok, error = probe_flags(cxx, args, directory, FORTIFY_PROBE, "__memcpy_chk")
        check(ok, f"the flags of {source} fortify a memcpy of unknown length",
              error or "no __memcpy_chk")
    unchecked = sorted(imports & FORTIFIABLE)
    checked = sorted(n for n in imports if n.endswith("_chk") and n != "__stack_chk_fail")
    print(f"check_hardening: fortified imports {checked or 'none'}; fortifiable plain imports "
          f"{unchecked or 'none'}")

    # The one load-time constructor: .init_array holds the local
    # gc_module_so_init and nothing else constructs. The library is linked
    # without the C start files, so there is no DT_INIT either. Each entry
    # is a word of the target's width that a relative relocation
    # sets: to its own addend (RELA) or to the load base plus the word the
    # file holds there (REL).
    width, order = elf.header()
    init_array = sections.get(".init_array", (0, 0, 0))
    relocs = elf.relative_relocations()
    in_file = elf.words(init_array, width, order) if init_array[2] else {}
    entries = []
    for a in range(init_array[0], init_array[0] + init_array[2], width):
        addend = relocs.get(a, "unrelocated")
        entries.append(in_file.get(a) if addend is None else addend)
    funcs = {}
    for value, typ, bind, _, _, name in symtab:
        if typ == "FUNC":
            funcs.setdefault(value, []).append((name, bind))
    targets = [("unrelocated", "?") if e == "unrelocated" else funcs.get(e, [("?", "?")])[0]
               for e in entries]
    check(bool(symtab), "a .symtab to resolve .init_array against", "none (stripped?)")
    check(targets == [("gc_module_so_init", "LOCAL")], ".init_array = local gc_module_so_init",
          targets)
    check(sections.get(".ctors", (0, 0, 0))[2] == 0, "no .ctors entries", sections.get(".ctors"))
    check(".preinit_array" not in sections, "no .preinit_array", ".preinit_array")
    check("INIT" not in tags and ".init" not in sections, "no DT_INIT and no .init",
          values("INIT") or ".init")

    # Nothing to run at unload or exit: no DT_FINI, no .fini_array entry or
    # .dtors, and no call that registers a finaliser. Without the start files
    # nobody would call __cxa_finalize for this library, so a registration
    # would run after dlclose had unmapped its code.
    check("FINI" not in tags and ".fini" not in sections, "no DT_FINI and no .fini",
          values("FINI") or ".fini")
    check("FINI_ARRAY" not in tags and sections.get(".fini_array", (0, 0, 0))[2] == 0,
          "no .fini_array entries", sections.get(".fini_array"))
    check(sections.get(".dtors", (0, 0, 0))[2] == 0, "no .dtors entries", sections.get(".dtors"))
    check(not imports & FINALISERS, "no finaliser registration imported",
          sorted(imports & FINALISERS))
    weak = sorted(name for _, _, bind, _, ndx, name in dynsym if ndx == "UND" and bind == "WEAK")
    check(not weak, "no undefined weak symbol for the loader to look up at each load", weak)

    for f in failures:
        print(f"check_hardening: FAIL {f}")
    if not failures:
        print(f"check_hardening: {path} passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
