#!/usr/bin/python3
"""The pages of docs/ name the code they describe as `path/File.ext` or
`path/File.ext: Name` (Name may be Class::Function). Fails when a named
file is not in the tree or does not mention the name, so a page cannot
drift from the code unnoticed.

    doc_references_test.py ROOT
"""
import glob
import os
import re
import sys

REFERENCE = re.compile(r"`((?:[A-Za-z0-9_]+/)+[A-Za-z0-9_.]+\.(?:cpp|h|txt|py|tex|md))(?::\s*([A-Za-z_][A-Za-z0-9_:]*))?`")


def main():
    root = sys.argv[1]
    problems = []
    checked = 0
    for page in sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
        with open(page, encoding="utf-8") as f:
            # A reference may be broken over two lines of the page.
            text = re.sub(r"`([^`\n]*)\n\s*([^`\n]*)`", r"`\1 \2`", f.read())
        name = os.path.relpath(page, root)
        for m in REFERENCE.finditer(text):
            path, symbol = m.group(1), m.group(2)
            checked += 1
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                problems.append(f"{name}: names {path}, which is not in the tree")
                continue
            if not symbol:
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                source = f.read()
            last = symbol.split("::")[-1]
            if symbol not in source and not re.search(r"\b" + re.escape(last) + r"\b", source):
                problems.append(f"{name}: {path} does not mention {symbol}")
    if checked == 0:
        problems.append("no reference found in docs/*.md: the pattern no longer matches the pages")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
