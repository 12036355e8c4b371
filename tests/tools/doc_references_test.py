#!/usr/bin/python3
"""README.md and the pages of docs/ must not drift from the tree.

- Code named as `path/File.ext` or `path/File.ext: Name` (Name may be
  Class::Function) must be a file of the tree that mentions the name.
- A relative link, [text](path) or ![alt](path), must name a file or
  folder of the tree (an anchor after '#' is ignored).
- A command shown in a code block or in backticks that starts with
  ./run, qvview or qv_tree must name a subcommand `run` handles and only
  options the program's own source reads.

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


def main():
    root = sys.argv[1]
    problems = []
    subcommands = run_subcommands(root)
    sources = {p: "".join(read(os.path.join(root, s)) for s in files) for p, files in PROGRAM_SOURCES.items()}
    counts = [0, 0, 0]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    for page in pages:
        # A reference may be broken over two lines of the page.
        text = re.sub(r"`([^`\n]*)\n\s*([^`\n]*)`", r"`\1 \2`", read(page))
        name = os.path.relpath(page, root)
        counts[0] += check_references(name, text, root, problems)
        counts[1] += check_links(page, name, text, root, problems)
        counts[2] += check_commands(name, text, root, subcommands, sources, problems)
    for what, count in zip(("code reference", "link", "command"), counts):
        if count == 0:
            problems.append(f"no {what} found in README.md and docs/*.md: the pattern no longer matches the pages")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
