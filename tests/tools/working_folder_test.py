#!/usr/bin/python3
"""qvview started from a folder that holds, under the name of every library
that qvview, the plug-in and the libraries beside them need, a library
that marks its own loading: none of them is loaded, and qvview shows the
document as usual.

    working_folder_test.py CHECKER QVVIEW MARKER DOCUMENT
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

MARK = "loaded-from-working-folder"


def load_checker(path):
    spec = importlib.util.spec_from_file_location("check_runpaths", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def needed_names(checker, qvview):
    """The libraries qvview and every ELF file of the library folder beside
    it need, by the names the loader searches for."""
    files = [qvview, *checker.elf_files(os.path.join(os.path.dirname(qvview), "..", "lib"))]
    names = set()
    for path in files:
        dynamic = checker.read_dynamic(path)
        if dynamic:
            names.update(name for name in dynamic["NEEDED"] if "/" not in name)
    return sorted(names)


def main(argv):
    checker = load_checker(argv[1])
    qvview, marker, document = (os.path.abspath(a) for a in argv[2:5])
    names = needed_names(checker, qvview)
    if "libqvplatform.so" not in names or not any(n.startswith("libgif") for n in names):
        print(f"the needed libraries were not found: {names}")
        return 1
    environment = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "LD_PRELOAD")}
    with tempfile.TemporaryDirectory() as folder:
        for name in names:
            shutil.copyfile(marker, os.path.join(folder, name))
        picture = os.path.join(folder, "out.png")
        result = subprocess.run([qvview, "--png", picture, "--width", "240", "--height", "160", document],
                                cwd=folder, env=environment, capture_output=True, text=True)
        failures = []
        if os.path.exists(os.path.join(folder, MARK)):
            failures.append("a library of the working folder was loaded")
        if result.returncode != 0 or not os.path.exists(picture):
            failures.append(f"qvview ended with {result.returncode} ({result.stderr.strip()[-2000:]})")
    print(f"{len(names)} library names placed in the working folder: {' '.join(names)}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
