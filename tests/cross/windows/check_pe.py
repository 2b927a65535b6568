#!/usr/bin/env python3
"""Checks that ZORIVEL.dll is the hardened, self-contained DLL the runtime
expects, reading its PE headers itself (the format is small, and a reader
of our own needs no Windows tool):

    check_pe.py <ZORIVEL.dll> <compile_commands.json>

  - one export, ZORIVEL, undecorated, and the DLL named ZORIVEL.dll;
  - imports from libcob-4.dll, KERNEL32.dll and msvcrt.dll only (msvcrt is
    the C runtime that libcob uses: one C runtime, one standard output;
    libssp, libgcc and libstdc++ are not among them);
  - DYNAMIC_BASE and NX_COMPAT set, and HIGH_ENTROPY_VA in a 64-bit DLL
    (PE32+; a 32-bit one, PE32, has no such address space); no time stamp
    in the file header or the export directory;
  - every source of the module compiled with -fstack-protector-strong and
    _FORTIFY_SOURCE, which leave a trace in the DLL only where the code
    gives them something to protect.

Every check runs; each failure is reported with what was found.
"""
import json
import os
import shlex
import struct
import sys

ALLOWED_IMPORTS = {"libcob-4.dll", "kernel32.dll", "msvcrt.dll"}
DYNAMIC_BASE, NX_COMPAT, HIGH_ENTROPY_VA = 0x0040, 0x0100, 0x0020
IMAGE_FILE_DLL = 0x2000
PE32, PE32_PLUS = 0x10B, 0x20B
# Where the optional header's data directories start: after a 32-bit or a
# 64-bit image base and stack and heap sizes.
DIRECTORIES = {PE32: 96, PE32_PLUS: 112}


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, self.timestamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        if self.magic not in DIRECTORIES:
            raise ValueError(f"optional header magic {self.magic:#x}, neither PE32 nor PE32+")
        self.dll_characteristics = struct.unpack_from("<H", data, opt + 70)[0]
        directories = opt + DIRECTORIES[self.magic]
        count = struct.unpack_from("<I", data, directories - 4)[0]
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(count)]
        self.sections = []
        at = opt + optional_size
        for i in range(sections):
            name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, at + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), vaddr, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for _, vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError(f"RVA {rva:#x} in no section")

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii", "replace")

    def exports(self):
        """(DLL name, time stamp, [names], number of functions)"""
        rva, size = self.directories[0]
        if not size:
            return None, 0, [], 0
        at = self.offset(rva)
        (_, stamp, _, _, name, _, functions, names, _, name_table, _) = struct.unpack_from(
            "<IIHHIIIIIII", self.data, at)
        listed = [self.string(struct.unpack_from("<I", self.data, self.offset(name_table) + 4 * i)[0])
                  for i in range(names)]
        return self.string(name), stamp, listed, functions

    def imports(self):
        """DLL names of the import directory."""
        rva, size = self.directories[1]
        found = []
        at = self.offset(rva) if size else None
        while at is not None:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if not (lookup or name or thunks):
                break
            found.append(self.string(name))
            at += 20
        return found


def compile_flags(commands_file):
    """The compile commands of the module's own sources (those of the folder
    whose build made the DLL), as argument lists."""
    with open(commands_file) as f:
        commands = json.load(f)
    module_dir = os.path.join("CMakeFiles", "ZORIVEL.dir")
    return {c["file"]: shlex.split(c["command"]) for c in commands
            if module_dir in c.get("output", c["command"])}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, commands = sys.argv[1:]
    with open(path, "rb") as f:
        pe = Pe(f.read())
    faults = []

    if not pe.characteristics & IMAGE_FILE_DLL:
        faults.append("the file header does not mark a DLL")
    name, export_stamp, names, functions = pe.exports()
    if name != "ZORIVEL.dll":
        faults.append(f"the export directory names the DLL {name!r}, not 'ZORIVEL.dll'")
    if names != ["ZORIVEL"] or functions != 1:
        faults.append(f"exports {names} ({functions} functions), expected ZORIVEL alone")
    imports = pe.imports()
    if "libcob-4.dll" not in [i.lower() for i in imports]:
        faults.append(f"libcob-4.dll is not imported (imports: {imports})")
    extra = [i for i in imports if i.lower() not in ALLOWED_IMPORTS]
    if extra:
        faults.append(f"imports from {extra}, beyond libcob-4.dll, KERNEL32.dll and msvcrt.dll")
    wanted = [(DYNAMIC_BASE, "DYNAMIC_BASE (ASLR)"), (NX_COMPAT, "NX_COMPAT (DEP)")]
    if pe.magic == PE32_PLUS:
        wanted.append((HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA (64-bit ASLR)"))
    for flag, what in wanted:
        if not pe.dll_characteristics & flag:
            faults.append(f"{what} not set (DllCharacteristics {pe.dll_characteristics:#06x})")
    if pe.timestamp:
        faults.append(f"the file header carries a time stamp ({pe.timestamp:#x})")
    if export_stamp:
        faults.append(f"the export directory carries a time stamp ({export_stamp:#x})")

    flags = compile_flags(commands)
    if not flags:
        faults.append(f"no compile command of the module in {commands}")
    for source, words in sorted(flags.items()):
        if "-fstack-protector-strong" not in words:
            faults.append(f"{source} compiled without -fstack-protector-strong")
        if "-D_FORTIFY_SOURCE=2" not in words:
            faults.append(f"{source} compiled without -D_FORTIFY_SOURCE=2")

    for fault in faults:
        print(f"check_pe: FAIL {fault}")
    if faults:
        return 1
    kind = "PE32+" if pe.magic == PE32_PLUS else "PE32"
    print(f"check_pe: {os.path.basename(path)} ({kind}) exports ZORIVEL alone, "
          f"imports {', '.join(imports)}, "
          f"DllCharacteristics {pe.dll_characteristics:#06x}, no time stamp")
    return 0


if __name__ == "__main__":
    sys.exit(main())
