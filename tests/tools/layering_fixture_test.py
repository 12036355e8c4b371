#!/usr/bin/python3
"""The layering check fails on a tree with wrong includes and links, and
refuses a table with a cycle. Given a C++ compiler and ar, it also builds
the fixture's small libraries and checks that the symbol comparison finds
the uses that reach up or across, and only those.

    layering_fixture_test.py CHECKER FIXTURE_DIR [CXX AR]
"""
import os
import subprocess
import sys
import tempfile


def run(checker, root, table):
    result = subprocess.run([sys.executable, checker, "--root", root, "--table", table],
                            capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def build_libraries(fixture, out, cxx, ar):
    """The fixture's libraries: low, high and high/sub as archives, other as
    a shared object. Answers the --symbols arguments, or a failure text."""
    sources = os.path.join(fixture, "symbols")
    libraries = {"low": "low", "high": "high", "high/sub": "sub", "other": "other"}
    arguments = []
    for folder, name in libraries.items():
        source = os.path.join(sources, name + ".cpp")
        obj = os.path.join(out, name + ".cpp.o")
        steps = [[cxx, "-fPIC", "-c", source, "-o", obj]]
        if name == "other":
            library = os.path.join(out, "lib" + name + ".so")
            steps.append([cxx, "-shared", obj, "-o", library])
        else:
            library = os.path.join(out, "lib" + name + ".a")
            steps.append([ar, "rcs", library, obj])
        for step in steps:
            result = subprocess.run(step, capture_output=True, text=True)
            if result.returncode != 0:
                return None, f"building the fixture's {name}: {' '.join(step)}: {result.stderr.strip()}"
        arguments.append(f"{folder}={library}")
    return arguments, None


def check_symbols(checker, fixture, cxx, ar):
    failures = []
    table = os.path.join(fixture, "tree", "layering.txt")
    with tempfile.TemporaryDirectory() as out:
        libraries, error = build_libraries(fixture, out, cxx, ar)
        if error:
            return [error]
        # An empty root: only the symbols are compared.
        empty = os.path.join(out, "tree")
        os.mkdir(empty)
        result = subprocess.run([sys.executable, checker, "--root", empty, "--table", table, "--symbols", *libraries],
                                capture_output=True, text=True)
        with open(os.path.join(fixture, "symbols.expected"), encoding="utf-8") as f:
            expected = f.read()
        if result.returncode != 1:
            failures.append(f"symbols: exit {result.returncode}, wanted 1 ({result.stderr.strip()})")
        if result.stdout != expected:
            failures.append("symbols: the report differs\n--- wanted\n" + expected + "--- got\n" + result.stdout)

        # Without the libraries that reach out, nothing is reported.
        allowed = [item for item in libraries if not item.startswith("low=")]
        result = subprocess.run([sys.executable, checker, "--root", empty, "--table", table, "--symbols", *allowed],
                                capture_output=True, text=True)
        if result.returncode != 0 or result.stdout:
            failures.append(f"symbols without low: exit {result.returncode}, report {result.stdout!r}, wanted 0 and none")

        # A folder the table does not list is refused.
        result = subprocess.run([sys.executable, checker, "--root", empty, "--table", table, "--symbols",
                                 "nowhere=" + libraries[0].split("=", 1)[1]], capture_output=True, text=True)
        if result.returncode != 2 or "nowhere" not in result.stderr:
            failures.append(f"unknown folder: exit {result.returncode}, stderr {result.stderr.strip()!r}, wanted 2")
    return failures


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

    if len(sys.argv) > 4:
        failures += check_symbols(checker, fixture, sys.argv[3], sys.argv[4])

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
