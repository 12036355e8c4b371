#!/usr/bin/python3
"""What a newcomer runs first behaves as the pages say.

- A script that README.md or a page of docs/ shows run by its path at
  the start of a code span or line (`platform/version_section.py ...`)
  is executable.
- `./run fuzz --help` prints the usage and ends with status 0, and an
  argument `./run fuzz` does not take prints it and ends with status 2,
  both before anything is installed, configured or built: the tools those
  steps start (dpkg-query, apt-get, sudo, cmake, ninja) are stand-ins on
  the search path that only note that they were called. The usage names
  every fuzz target tests/fuzz/CMakeLists.txt builds.

    entry_points_test.py ROOT
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

SHOWN_SCRIPT = re.compile(r"(?:^|`)((?:[A-Za-z0-9_]+/)+[A-Za-z0-9_]+\.(?:py|sh))(?= )", re.M)
TOOLS = ("dpkg-query", "apt-get", "sudo", "cmake", "ninja", "clang-19", "clang++-19")


def shown_scripts(root):
    problems = []
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    found = 0
    for page in pages:
        with open(page, encoding="utf-8") as f:
            for path in SHOWN_SCRIPT.findall(f.read()):
                full = os.path.join(root, path)
                if not os.path.isfile(full):
                    continue
                found += 1
                if not os.access(full, os.X_OK):
                    problems.append(f"{os.path.relpath(page, root)} runs {path}, which is not executable")
    if found == 0:
        problems.append("no script run by its path found in the pages: the pattern no longer matches them")
    return problems


def fuzz_targets(root):
    with open(os.path.join(root, "tests", "fuzz", "CMakeLists.txt")) as f:
        return set(re.findall(r"add_executable\(fuzz_(\w+)", f.read()))


def fuzz_usage(root):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        called = os.path.join(folder, "called")
        for tool in TOOLS:
            stub = os.path.join(folder, tool)
            with open(stub, "w") as f:
                f.write(f"#!/bin/sh\necho {tool} >> '{called}'\nexit 1\n")
            os.chmod(stub, 0o755)
        environment = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
        for arguments, status in ((["--help"], 0), (["-h"], 0), (["tex", "--help"], 0), (["bogus"], 2), ([""], 2)):
            run = subprocess.run(["bash", os.path.join(root, "run"), "fuzz"] + arguments, env=environment,
                                 capture_output=True, text=True, timeout=60)
            what = "./run fuzz " + " ".join(arguments)
            if run.returncode != status:
                problems.append(f"{what} ended with {run.returncode}, not {status}")
            if "usage: ./run" not in run.stderr:
                problems.append(f"{what} printed no usage:\n{run.stderr}")
            listed = re.search(r"\./run fuzz \[([a-z|]+)\]", run.stderr)
            listed = set(listed.group(1).split("|")) if listed else set()
            for target in sorted(fuzz_targets(root) - listed):
                problems.append(f"{what} does not name the fuzz target {target}")
            if os.path.exists(called):
                with open(called) as f:
                    problems.append(f"{what} started {', '.join(f.read().split())}")
                os.remove(called)
    return problems


def main(argv):
    root = argv[1]
    problems = shown_scripts(root) + fuzz_usage(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
