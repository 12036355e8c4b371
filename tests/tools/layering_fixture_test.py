#!/usr/bin/python3
"""The layering check fails on a tree with wrong includes and links, and
refuses a table with a cycle.

    layering_fixture_test.py CHECKER FIXTURE_DIR
"""
import os
import subprocess
import sys


def run(checker, root, table):
    result = subprocess.run([sys.executable, checker, "--root", root, "--table", table],
                            capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def main():
    checker, fixture = sys.argv[1], sys.argv[2]
    tree = os.path.join(fixture, "tree")
    failures = []

    code, out, err = run(checker, tree, os.path.join(tree, "layering.txt"))
    with open(os.path.join(fixture, "tree.expected"), encoding="utf-8") as f:
        expected = f.read()
    if code != 1:
        failures.append(f"wrong includes: exit {code}, wanted 1 ({err.strip()})")
    if out != expected:
        failures.append("wrong includes: the report differs\n--- wanted\n" + expected + "--- got\n" + out)

    code, out, err = run(checker, tree, os.path.join(fixture, "cycle.txt"))
    wanted = "the table has a cycle: high -> low -> other -> high"
    if code != 2 or not err.strip().endswith(wanted) or out:
        failures.append(f"cyclic table: exit {code}, stderr {err.strip()!r}, wanted 2 and {wanted!r}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
