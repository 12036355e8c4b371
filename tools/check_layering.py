#!/usr/bin/python3
"""Checks the #include lines and the CMake links of the tree against the
allowed-dependency table (tools/layering.txt).

    check_layering.py [--root DIR] [--table FILE]

Prints one line per violation and exits with 1 when there is any, 0 when
there is none, 2 when the table itself is unusable (a syntax error, an
unknown folder named as a dependency, or a cycle).
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
LIBRARY_LINE = re.compile(r"^(\S+)\s*(?:\((\S+)\))?\s*:(.*)$")
PRIVATE_LINE = re.compile(r"^private\s+<(\S+)\s+(\S+)$")
LINK_CALL = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}


class TableError(Exception):
    pass


def read_table(path):
    folders = {}  # folder -> set of allowed folders (itself included)
    targets = {}  # CMake target -> folder
    private = []  # (system header prefix, the one folder that may include it)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = PRIVATE_LINE.match(line)
            if m:
                private.append((m.group(1), m.group(2)))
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
    return folders, targets, private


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


def check_sources(root, folders, private):
    problems = []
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
                problems += check_file(root, path, folder, folders, private)
    return problems


def check_file(root, path, folder, folders, private):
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=os.path.join(here, "layering.txt"))
    args = parser.parse_args()
    try:
        folders, targets, private = read_table(args.table)
    except (OSError, TableError) as e:
        print(e, file=sys.stderr)
        return 2
    problems = check_sources(args.root, folders, private) + check_links(args.root, folders, targets)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
