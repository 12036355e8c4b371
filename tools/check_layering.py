#!/usr/bin/python3
"""Checks the #include lines and the CMake links of the tree against the
allowed-dependency table (tools/layering.txt), and the symbols of the built
libraries: no library uses a symbol that only a library it may not use
defines.

    check_layering.py [--root DIR] [--table FILE] [--symbols FOLDER=FILE ...] [--nm NM]

Each --symbols names a folder of the table and its built library (a static
archive or a shared object), read with nm. Prints one line per violation
and exits with 1 when there is any, 0 when there is none, 2 when the table
itself is unusable (a syntax error, an unknown folder named as a
dependency, or a cycle) or a library cannot be read.

A "crossing" line of the table names one include that reaches where its
folder may not reach (a source and the header it includes), kept until the
code is reworked: that include is allowed, and so is nothing else. A
crossing the tree no longer has is reported, so that the list only shrinks.
"""
import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
LIBRARY_LINE = re.compile(r"^(\S+)\s*(?:\((\S+)\))?\s*:(.*)$")
PRIVATE_LINE = re.compile(r"^private\s+<(\S+)\s+(\S+)$")
CROSSING_LINE = re.compile(r"^crossing\s+(\S+)\s+->\s+(\S+)$")
LINK_CALL = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}


class TableError(Exception):
    pass


def read_table(path):
    folders = {}  # folder -> set of allowed folders (itself included)
    targets = {}  # CMake target -> folder
    private = []  # (system header prefix, the one folder that may include it)
    crossings = set()  # (source, header): includes allowed against the direction
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = PRIVATE_LINE.match(line)
            if m:
                private.append((m.group(1), m.group(2)))
                continue
            m = CROSSING_LINE.match(line)
            if m:
                if m.groups() in crossings:
                    raise TableError(f"{path}:{number}: the crossing is listed twice")
                crossings.add(m.groups())
                continue
            m = LIBRARY_LINE.match(line)
            if not m:
                raise TableError(f"{path}:{number}: cannot read: {raw.rstrip()}")
            folder, target, uses = m.group(1).strip("/"), m.group(2), m.group(3).split()
            if folder in folders:
                raise TableError(f"{path}:{number}: {folder} is listed twice")
            folders[folder] = {folder, *[u.strip("/") for u in uses]}
            if target:
                targets[target] = folder
    for folder, uses in folders.items():
        for used in uses:
            if used not in folders:
                raise TableError(f"{path}: {folder} uses {used}, which the table does not list")
    for _, folder in private:
        if folder not in folders:
            raise TableError(f"{path}: a private header belongs to {folder}, which the table does not list")
    cycle = find_cycle(folders)
    if cycle:
        raise TableError(f"{path}: the table has a cycle: {' -> '.join(cycle)}")
    for source, header in sorted(crossings):
        if owner(source, folders) is None or owner(header, folders) is None:
            raise TableError(f"{path}: the crossing {source} -> {header} names a file of no folder of the table")
    return folders, targets, private, crossings


def find_cycle(folders):
    state = {}  # folder -> 1 while on the path, 2 when done

    def visit(folder, path):
        state[folder] = 1
        for used in sorted(folders[folder] - {folder}):
            if state.get(used) == 1:
                return path + [folder, used]
            if used not in state:
                found = visit(used, path + [folder])
                if found:
                    return found
        state[folder] = 2
        return None

    for folder in sorted(folders):
        if folder not in state:
            found = visit(folder, [])
            if found:
                return found[found.index(found[-1]):]
    return None


def owner(path, folders):
    """The longest table folder that holds PATH (relative, '/'-separated)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check_sources(root, folders, private, crossings):
    problems = []
    used_crossings = set()
    for folder in sorted(folders):
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for directory, subdirs, files in os.walk(top):
            subdirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                source_folder = owner(path, folders)
                if source_folder != folder:
                    continue  # a deeper folder of the table checks it
                problems += check_file(root, path, folder, folders, private, crossings, used_crossings)
    for source, header in sorted(crossings - used_crossings):
        if not os.path.isdir(os.path.join(root, owner(source, folders))):
            continue  # a folder not in this tree, checked once it is
        problems.append(f"{source}: includes \"{header}\" no more against the table; remove the crossing")
    return problems


def check_file(root, path, folder, folders, private, crossings, used_crossings):
    problems = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, header = m.groups()
            where = f"{path}:{number}"
            if kind == "<":
                for prefix, only in private:
                    if header.startswith(prefix) and folder != only:
                        problems.append(f"{where}: includes <{header}>, which only {only}/ may include")
                continue
            if "/" not in header:
                # Beside the source: its own folder, if the file is there.
                if os.path.exists(os.path.join(root, os.path.dirname(path), header)):
                    continue
                problems.append(f"{where}: includes \"{header}\", not named by its path from the top of the tree")
                continue
            used = owner(header, folders)
            if used is None:
                problems.append(f"{where}: includes \"{header}\", which belongs to no library of the table")
            elif used not in folders[folder]:
                if (path, header) in crossings:
                    used_crossings.add((path, header))
                    continue
                problems.append(f"{where}: {folder}/ may not include \"{header}\" ({used}/)")
    return problems


def check_links(root, folders, targets):
    problems = []
    for folder in sorted(folders):
        path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for call in LINK_CALL.finditer(text):
            words = call.group(1).split()
            line = text.count("\n", 0, call.start()) + 1
            for word in words[1:]:
                if word in LINK_KEYWORDS or word not in targets:
                    continue
                used = targets[word]
                if used not in folders[folder]:
                    problems.append(f"{folder}/CMakeLists.txt:{line}: {words[0]} may not link {word} ({used}/)")
    return problems


# nm's letters for a symbol a file refers to without defining it: U, and
# the weak references w and v (their capitals are weak definitions).
UNDEFINED_KINDS = {"U", "w", "v"}


def read_symbols(path, nm):
    """The external symbols the library defines, and those it uses without
    defining them, each with the first member (object file) that uses it."""
    command = [nm, "-P", "-g"]
    if re.search(r"\.so(\.\d+)*$", path):
        command.append("-D")  # what a shared object exports and imports
    result = subprocess.run(command + [path], capture_output=True, text=True)
    if result.returncode != 0:
        raise TableError(f"{path}: nm failed: {result.stderr.strip()}")
    defined, used = set(), {}
    member = os.path.basename(path)
    for line in result.stdout.splitlines():
        fields = line.split()
        if not fields:
            continue
        if len(fields) == 1 and line.endswith(":"):
            # "lib.a[Member.o]:" opens the symbols of an archive's member.
            m = re.search(r"\[(.*)\]:$", line)
            member = m.group(1) if m else os.path.basename(path)
            continue
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind in UNDEFINED_KINDS:
            used.setdefault(name, member)
        else:
            defined.add(name)
    return defined, {name: where for name, where in used.items() if name not in defined}


def demangle(names):
    """Readable forms of mangled names (the names themselves when c++filt
    is missing)."""
    try:
        result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    except OSError:
        return {name: name for name in names}
    readable = result.stdout.splitlines()
    if result.returncode != 0 or len(readable) != len(names):
        return {name: name for name in names}
    return dict(zip(names, readable))


def check_symbols(libraries, folders, nm):
    """LIBRARIES maps a table folder to its built library. A symbol that a
    library uses is fine when it defines nothing of the tree's, or when a
    library it may use defines it (inline functions and templates are
    defined weakly in every library that uses them); it is a violation
    when only libraries it may not use define it."""
    symbols = {}
    for folder, path in libraries.items():
        if folder not in folders:
            raise TableError(f"--symbols names {folder}, which the table does not list")
        symbols[folder] = read_symbols(path, nm)
    definers = {}
    for folder, (defined, _) in symbols.items():
        for name in defined:
            definers.setdefault(name, set()).add(folder)
    found = []
    for folder in sorted(symbols):
        for name, member in sorted(symbols[folder][1].items(), key=lambda item: (item[1], item[0])):
            owners = definers.get(name)
            if owners and not owners & folders[folder]:
                found.append((folder, member, name, sorted(owners)))
    readable = demangle([name for _, _, name, _ in found])
    return [f"{folder}/: {member} uses {readable[name]}, which only {', '.join(o + '/' for o in owners)} defines"
            for folder, member, name, owners in found]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=os.path.join(here, "layering.txt"))
    parser.add_argument("--symbols", nargs="+", default=[], metavar="FOLDER=FILE")
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()
    libraries = {}
    for item in args.symbols:
        folder, _, path = item.partition("=")
        if not folder or not path:
            parser.error(f"--symbols takes FOLDER=FILE, not {item}")
        libraries[folder.strip("/")] = path
    try:
        folders, targets, private, crossings = read_table(args.table)
        symbol_problems = check_symbols(libraries, folders, args.nm)
    except (OSError, TableError) as e:
        print(e, file=sys.stderr)
        return 2
    problems = check_sources(args.root, folders, private, crossings) + check_links(args.root, folders, targets) + symbol_problems
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
