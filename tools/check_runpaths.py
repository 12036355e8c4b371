#!/usr/bin/env python3
"""Checks the library search paths of every program and shared library in a
tree: each RPATH and RUNPATH entry must name a folder relative to the file's
own ($ORIGIN), and every needed library must be named without a folder or
by an absolute path.

The dynamic loader reads an empty entry, and an entry or a needed name that
is a relative path, against the process's working folder: a library placed
in the folder a program is started from would be loaded into it. An
absolute entry names a folder of one machine (the build tree), which moves
with nothing.

    check_runpaths.py FOLDER...

Walks each folder (CMake's own CMakeFiles folders left out), reads every ELF
program and shared library, prints one line per wrong entry and exits with
1 when there is one, or when it found no ELF file at all.
"""

import mmap
import os
import struct
import sys

ET_EXEC, ET_DYN = 2, 3
PT_LOAD, PT_DYNAMIC = 1, 2
DT_NULL, DT_NEEDED, DT_STRTAB, DT_RPATH, DT_RUNPATH = 0, 1, 5, 15, 29

SKIPPED_FOLDERS = {"CMakeFiles", "node_modules", ".git"}


class ElfError(Exception):
    pass


def read_dynamic(path):
    """The dynamic entries of an ELF program or shared library, as
    {"NEEDED": [...], "RPATH": [...], "RUNPATH": [...]}, or None when the
    file is no ELF program or shared library."""
    with open(path, "rb") as f:
        if os.fstat(f.fileno()).st_size < 52:
            return None
        # Mapped, not read: only the headers and names are touched.
        with mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
            return read_mapped(data)


def read_mapped(data):
    if len(data) < 52 or data[:4] != b"\x7fELF":
        return None
    wide = {1: False, 2: True}.get(data[4])
    order = {1: "<", 2: ">"}.get(data[5])
    if wide is None or order is None:
        raise ElfError("unknown ELF class or byte order")
    (elf_type,) = struct.unpack_from(order + "H", data, 16)
    if elf_type not in (ET_EXEC, ET_DYN):
        return None
    if wide:
        phoff, phentsize, phnum = struct.unpack_from(order + "Q", data, 0x20)[0], *struct.unpack_from(order + "HH", data, 0x36)
        header, entry = order + "IIQQQQQQ", order + "qQ"
    else:
        phoff, phentsize, phnum = struct.unpack_from(order + "I", data, 0x1C)[0], *struct.unpack_from(order + "HH", data, 0x2A)
        header, entry = order + "IIIIIIII", order + "iI"
    loads, dynamic = [], None
    for i in range(phnum):
        at = phoff + i * phentsize
        if at + struct.calcsize(header) > len(data):
            raise ElfError("program header past the end of the file")
        fields = struct.unpack_from(header, data, at)
        if wide:
            p_type, _, p_offset, p_vaddr, _, p_filesz = fields[:6]
        else:
            p_type, p_offset, p_vaddr, _, p_filesz = fields[:5]
        if p_type == PT_LOAD:
            loads.append((p_vaddr, p_offset, p_filesz))
        elif p_type == PT_DYNAMIC:
            dynamic = (p_offset, p_filesz)
    found = {"NEEDED": [], "RPATH": [], "RUNPATH": []}
    if dynamic is None:
        return found  # linked statically: nothing is searched
    tags, strtab = [], None
    size = struct.calcsize(entry)
    offset, end = dynamic[0], min(dynamic[0] + dynamic[1], len(data))
    while offset + size <= end:
        tag, value = struct.unpack_from(entry, data, offset)
        offset += size
        if tag == DT_NULL:
            break
        if tag == DT_STRTAB:
            strtab = value
        tags.append((tag, value))
    if strtab is None:
        raise ElfError("a dynamic section without a string table")
    base = None
    for vaddr, file_offset, filesz in loads:
        if vaddr <= strtab < vaddr + filesz:
            base = strtab - vaddr + file_offset
    if base is None:
        raise ElfError("the string table is in no loaded segment")

    def text(index):
        start = base + index
        stop = data.find(b"\0", start)
        if start >= len(data) or stop < 0:
            raise ElfError("a name past the end of the file")
        return data[start:stop].decode("utf-8", "replace")

    names = {DT_NEEDED: "NEEDED", DT_RPATH: "RPATH", DT_RUNPATH: "RUNPATH"}
    for tag, value in tags:
        if tag in names:
            found[names[tag]].append(text(value))
    return found


def entry_fault(entry):
    """Why a search path entry is wrong, or None."""
    if entry == "":
        return "is empty: the working folder"
    for origin in ("$ORIGIN", "${ORIGIN}"):
        if entry == origin or entry.startswith(origin + "/"):
            return None
    if entry.startswith("/"):
        return "is an absolute path, not one relative to the file's own folder"
    if entry.startswith("$"):
        return "names a folder of the system, not one relative to the file's own folder"
    return "is a relative path: the working folder's"


def faults(path):
    """The wrong entries of one file, as texts."""
    try:
        dynamic = read_dynamic(path)
    except (OSError, ElfError, struct.error) as error:
        return [f"cannot be read: {error}"], False
    if dynamic is None:
        return [], False
    found = []
    for kind in ("RPATH", "RUNPATH"):
        for value in dynamic[kind]:
            for number, entry in enumerate(value.split(":"), 1):
                fault = entry_fault(entry)
                if fault:
                    found.append(f'{kind} "{value}": entry {number} "{entry}" {fault}')
    for name in dynamic["NEEDED"]:
        if "/" in name and not name.startswith("/"):
            found.append(f'needs "{name}", a relative path: the working folder\'s')
    return found, True


def elf_files(folder):
    for top, folders, files in os.walk(folder):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            path = os.path.join(top, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) != b"\x7fELF":
                    continue
            yield path


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checked = wrong = 0
    for folder in argv[1:]:
        for path in elf_files(folder):
            found, is_program = faults(path)
            checked += is_program
            for fault in found:
                wrong += 1
                print(f"{os.path.relpath(path, folder)}: {fault}")
    if checked == 0:
        print("no ELF program or shared library found in " + " ".join(argv[1:]))
        return 1
    print(f"{checked} programs and shared libraries read, {wrong} wrong entries")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
