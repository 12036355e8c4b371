#!/usr/bin/python3
"""The search-path check fails on each kind of wrong entry and passes a
tree whose entries are all relative to the file's own folder. The C
compiler given builds a small tree of libraries and programs with the
entries of the table below.

    runpaths_fixture_test.py CHECKER CC
"""
import os
import subprocess
import sys
import tempfile

# (file, linker options, the lines the check must print for it; none for a
# file it must pass)
CASES = [
    ("good/libgood.so", ["-Wl,-rpath,$ORIGIN/../lib:${ORIGIN}:$ORIGIN"], []),
    ("good/libplain.so", [], []),
    ("bad/libtrailing.so", ["-Wl,-rpath,$ORIGIN:"],
     ['RUNPATH "$ORIGIN:": entry 2 "" is empty: the working folder']),
    ("bad/libempty.so", ["-Wl,-rpath,::"],
     ['RUNPATH "::": entry 1 "" is empty: the working folder',
      'RUNPATH "::": entry 2 "" is empty: the working folder',
      'RUNPATH "::": entry 3 "" is empty: the working folder']),
    ("bad/librelative.so", ["-Wl,-rpath,lib:./x"],
     ['RUNPATH "lib:./x": entry 1 "lib" is a relative path: the working folder\'s',
      'RUNPATH "lib:./x": entry 2 "./x" is a relative path: the working folder\'s']),
    ("bad/libabsolute.so", ["-Wl,-rpath,/usr/local/lib:$ORIGINAL"],
     ['RUNPATH "/usr/local/lib:$ORIGINAL": entry 1 "/usr/local/lib" is an absolute path, not one relative to '
      "the file's own folder",
      'RUNPATH "/usr/local/lib:$ORIGINAL": entry 2 "$ORIGINAL" names a folder of the system, not one relative to '
      "the file's own folder"]),
    ("bad/liboldtag.so", ["-Wl,--disable-new-dtags,-rpath,$ORIGIN:lib"],
     ['RPATH "$ORIGIN:lib": entry 2 "lib" is a relative path: the working folder\'s']),
    ("bad/program", ["-Wl,-rpath,$ORIGIN", "dep/libdep.so"],
     ['needs "dep/libdep.so", a relative path: the working folder\'s']),
]


def build(cc, top):
    library = os.path.join(top, "library.c")
    with open(library, "w") as f:
        f.write("int qv_fixture(void) { return 1; }\n")
    program = os.path.join(top, "program.c")
    with open(program, "w") as f:
        f.write("int qv_fixture(void);\nint main(void) { return qv_fixture(); }\n")
    os.makedirs(os.path.join(top, "dep"))
    # Without a name of its own, a library linked by its path is needed
    # by that path.
    steps = [[cc, "-shared", "-fPIC", "-o", "dep/libdep.so", library]]
    for name, options, _ in CASES:
        os.makedirs(os.path.join(top, os.path.dirname(name)), exist_ok=True)
        if name.endswith("program"):
            steps.append([cc, "-o", name, program, *options])
        else:
            steps.append([cc, "-shared", "-fPIC", "-o", name, library, *options])
    for step in steps:
        result = subprocess.run(step, cwd=top, capture_output=True, text=True)
        if result.returncode != 0:
            return f"building the fixture: {' '.join(step)}: {result.stderr.strip()}"
    return None


def main(argv):
    checker, cc = argv[1], argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as top:
        error = build(cc, top)
        if error:
            print(error)
            return 1
        result = subprocess.run([sys.executable, checker, top], capture_output=True, text=True)
        if result.returncode != 1:
            failures.append(f"the whole tree: exit {result.returncode}, wanted 1")
        lines = result.stdout.splitlines()
        for name, _, expected in CASES:
            got = [line[len(name) + 2:] for line in lines if line.startswith(name + ": ")]
            if got != expected:
                failures.append(f"{name}: printed {got}, wanted {expected}")
        # The libraries alone that are right pass.
        good = subprocess.run([sys.executable, checker, os.path.join(top, "good")], capture_output=True, text=True)
        if good.returncode != 0:
            failures.append(f"good/: exit {good.returncode}, wanted 0: {good.stdout.strip()}")
        # A folder without programs or libraries is no proof of anything.
        empty = os.path.join(top, "empty")
        os.mkdir(empty)
        nothing = subprocess.run([sys.executable, checker, empty], capture_output=True, text=True)
        if nothing.returncode != 1:
            failures.append(f"an empty folder: exit {nothing.returncode}, wanted 1")
        if failures:
            print(result.stdout)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
