#!/usr/bin/python3
"""No file in the plug-in's add-in folder of a tree comes from the tests:
none has the name or the bytes of a file the tests' build folder holds.
Whatever lies in the add-in folder, every document the plug-in shows may
load it.

    addin_folder_test.py ADDIN_FOLDER TESTS_FOLDER
"""
import filecmp
import os
import sys

SKIPPED_FOLDERS = {"CMakeFiles"}


def files_below(folder, skip_folder=None):
    for top, folders, files in os.walk(folder):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS
                            and os.path.join(top, f) != skip_folder)
        for name in sorted(files):
            path = os.path.join(top, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield path


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    addins, tests = (os.path.realpath(a) for a in argv[1:3])
    by_name, by_size = {}, {}
    for path in files_below(tests, skip_folder=addins):
        by_name.setdefault(os.path.basename(path), []).append(path)
        by_size.setdefault(os.path.getsize(path), []).append(path)
    if not by_name:
        print(f"{tests} holds no file")
        return 1
    faults = []
    checked = 0
    for path in files_below(addins) if os.path.isdir(addins) else []:
        checked += 1
        shown = os.path.relpath(path, addins)
        twins = list(by_name.get(os.path.basename(path), []))
        twins += [p for p in by_size.get(os.path.getsize(path), []) if p not in twins
                  and filecmp.cmp(p, path, shallow=False)]
        for twin in twins:
            faults.append(f"{shown} comes from the tests: {os.path.relpath(twin, tests)}")
    print(f"{checked} files in {addins}, {len(by_name)} names in {tests}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
