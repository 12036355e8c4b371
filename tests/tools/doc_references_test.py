#!/usr/bin/python3
"""README.md and the pages of docs/ must not drift from the tree.

- Code named as `path/File.ext` or `path/File.ext: Name` (Name may be
  Class::Function) must be a file of the tree that mentions the name.
- A relative link, [text](path) or ![alt](path), must name a file or
  folder of the tree (an anchor after '#' is ignored).
- A command shown in a code block or in backticks that starts with
  ./run, qvview or qv_tree must name a subcommand `run` handles and only
  options the program's own source reads.
- A document's opening, a code block after "./run show FILE" and "It
  opens so:", must be the first lines of that file as they stand.
- A settings key in a table row ("Key" in the first cell) and an
  environment variable `QUORVEX_...` must be read by some source of the
  tree; a test program named as build/debug/tests/NAME must be a target
  of tests/CMakeLists.txt.

    doc_references_test.py ROOT
"""
import glob
import os
import re
import sys

REFERENCE = re.compile(r"`((?:[A-Za-z0-9_]+/)+[A-Za-z0-9_.]+\.(?:cpp|h|txt|py|tex|md|mml))(?::\s*([A-Za-z_][A-Za-z0-9_:]*))?`")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
COMMAND = re.compile(r"(?:^|[\s`/])(\./run|qvview|qv_tree)((?:[ \t]+[^\s`#;']+|[ \t]+'[^']*')*)", re.M)
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*)")
OPENING = re.compile(r"^\s*\./run show (\S+)\n\nIt opens so:\n\n```[a-z]*\n(.*?)```", re.M | re.S)
SETTING_ROW = re.compile(r'^\| "([A-Za-z][A-Za-z ]*)" \|', re.M)
VARIABLE = re.compile(r"`\$?(QUORVEX_[A-Z_]+)`")
TEST_PROGRAM = re.compile(r"build/debug/tests/([a-z_0-9]+)")

# The source that reads each program's options.
PROGRAM_SOURCES = {
    "qvview": ["host/qvview.cpp"],
    "qv_tree": ["tests/tools/qv_tree.cpp"],
}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def run_subcommands(root):
    return set(re.findall(r"^\s*([a-z-]+)\)\s*shift;", read(os.path.join(root, "run")), re.M))


def check_references(name, text, root, problems):
    checked = 0
    for m in REFERENCE.finditer(text):
        path, symbol = m.group(1), m.group(2)
        checked += 1
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            problems.append(f"{name}: names {path}, which is not in the tree")
            continue
        if not symbol:
            continue
        source = read(full)
        last = symbol.split("::")[-1]
        if symbol not in source and not re.search(r"\b" + re.escape(last) + r"\b", source):
            problems.append(f"{name}: {path} does not mention {symbol}")
    return checked


def check_links(page, name, text, root, problems):
    checked = 0
    for m in LINK.finditer(text):
        target = m.group(1).split("#", 1)[0]
        if not target or re.match(r"[a-z]+:", target):
            continue
        checked += 1
        full = os.path.normpath(os.path.join(os.path.dirname(page), target))
        if not os.path.exists(full):
            problems.append(f"{name}: links to {target}, which is not in the tree")
    return checked


def check_commands(name, text, root, subcommands, sources, problems):
    checked = 0
    for m in COMMAND.finditer(text):
        program, rest = m.group(1), m.group(2)
        words = rest.split()
        checked += 1
        if program == "./run":
            if words and not words[0].startswith("[") and words[0] not in subcommands:
                problems.append(f"{name}: shows ./run {words[0]}, which run does not handle")
            continue
        for option in OPTION.findall(rest):
            if f'"{option}"' not in sources[program]:
                problems.append(f"{name}: shows {program} {option}, which {program} does not read")
    return checked


def check_openings(name, text, root, problems):
    checked = 0
    for m in OPENING.finditer(text):
        path, shown = m.group(1), m.group(2)
        checked += 1
        full = os.path.join(root, path)
        if not os.path.isfile(full):
            problems.append(f"{name}: shows the opening of {path}, which is not in the tree")
        elif not read(full).startswith(shown):
            problems.append(f"{name}: the opening it shows is not how {path} begins")
    return checked


def check_names(name, text, root, sources_text, tests_cmake, problems):
    checked = 0
    for key in SETTING_ROW.findall(text) + VARIABLE.findall(text):
        checked += 1
        if f'"{key}"' not in sources_text:
            problems.append(f"{name}: names the setting or variable {key}, which no source reads")
    for program in TEST_PROGRAM.findall(text):
        checked += 1
        if not re.search(r"add_executable\(" + re.escape(program) + r"\b", tests_cmake):
            problems.append(f"{name}: names build/debug/tests/{program}, which tests/CMakeLists.txt does not build")
    return checked


def tree_sources(root):
    """The text of every C++ source of the tree (build trees left out)."""
    texts = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if d != "build" and not d.startswith(".")]
        texts += [read(os.path.join(folder, f)) for f in files if f.endswith((".cpp", ".h"))]
    return "".join(texts)


def main():
    root = sys.argv[1]
    problems = []
    subcommands = run_subcommands(root)
    sources = {p: "".join(read(os.path.join(root, s)) for s in files) for p, files in PROGRAM_SOURCES.items()}
    counts = [0, 0, 0, 0, 0]
    sources_text = tree_sources(root)
    tests_cmake = read(os.path.join(root, "tests", "CMakeLists.txt"))
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    for page in pages:
        # A reference may be broken over two lines of the page.
        text = re.sub(r"`([^`\n]*)\n\s*([^`\n]*)`", r"`\1 \2`", read(page))
        name = os.path.relpath(page, root)
        counts[0] += check_references(name, text, root, problems)
        counts[1] += check_links(page, name, text, root, problems)
        counts[2] += check_commands(name, text, root, subcommands, sources, problems)
        counts[3] += check_openings(name, read(page), root, problems)
        counts[4] += check_names(name, text, root, sources_text, tests_cmake, problems)
    for what, count in zip(("code reference", "link", "command", "document opening", "setting name"), counts):
        if count == 0:
            problems.append(f"no {what} found in README.md and docs/*.md: the pattern no longer matches the pages")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
