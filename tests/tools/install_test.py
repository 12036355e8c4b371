#!/usr/bin/python3
"""What `cmake --install` puts in a prefix is what the programs need:
installed into a temporary prefix, the plug-in's folder lib/quorvex holds
every file that the build tree's holds (the fonts, the MathML entity and
markup tables, the Java classes, the add-ins), the data files byte for
byte, and the installed qvview shows each document of examples/ whole as
the example test looks at it (tests/tools/example_test.py): no red mark,
no message, no window, no error element.

    install_test.py CMAKE BUILD_TREE EXAMPLES NAME=HEIGHT...

Every document of EXAMPLES (a file of an extension the plug-in shows) must
be given with the height of a window that shows it whole.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import example_test  # noqa: E402

DOCUMENT_EXTENSIONS = (".tex", ".mml")


def files_under(folder):
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            found[os.path.relpath(path, folder)] = path
    return found


def is_program(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def compare_folders(built, installed):
    """The files of the build tree's plug-in folder missing or different in
    the installed one. Libraries differ in their search paths only, which
    the install rewrites, so they need only be there."""
    failures = []
    have = files_under(installed)
    for name, path in sorted(files_under(built).items()):
        if name not in have:
            failures.append(f"lib/quorvex/{name} is not installed")
        elif not is_program(path):
            with open(path, "rb") as a, open(have[name], "rb") as b:
                if a.read() != b.read():
                    failures.append(f"lib/quorvex/{name} is installed with other content")
    return failures


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    cmake, build, examples = argv[1], argv[2], os.path.abspath(argv[3])
    heights = dict(arg.split("=", 1) for arg in argv[4:])
    failures = []
    documents = sorted(n for n in os.listdir(examples) if n.endswith(DOCUMENT_EXTENSIONS))
    failures += [f"examples/{n} has no window height given to the test" for n in documents if n not in heights]
    with tempfile.TemporaryDirectory() as prefix:
        run = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"cmake --install ended with {run.returncode}:\n{run.stdout}{run.stderr}")
            return 1
        failures += compare_folders(os.path.join(build, "lib", "quorvex"), os.path.join(prefix, "lib", "quorvex"))
        qvview = os.path.join(prefix, "bin", "qvview")
        for name in documents:
            if name in heights:
                failures += [f"{name}: {failure}" for failure in
                             example_test.show_with_qvview(qvview, os.path.join(examples, name), heights[name], [])]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
