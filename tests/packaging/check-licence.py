#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks that the tree states its licence: LICENSE at the top holds the MIT grant of
debian/copyright, and every source file of the project opens with an SPDX line.
Usage: check-licence.py SOURCE_DIR"""

import os
import re
import sys

SPDX = "SPDX-License-Identifier: MIT"
# What is not a source file: data, prose, pictures, the fuzzers' seeds, and what Debian's
# tools own (debian/copyright states the licence there).
SKIPPED_FOLDERS = {".git", ".pc", "build", "debian", "docs", "corpus"}
SKIPPED_ENDINGS = (".md", ".json", ".png", ".svg", ".xml", ".desktop", ".supp", ".dict", ".txt")


def is_source(path, name):
    if name in ("CMakeLists.txt", "Makefile"):
        return True
    if name.endswith(SKIPPED_ENDINGS) or name.startswith("."):
        return False
    if name.endswith((".cpp", ".h", ".py", ".sh", ".in", ".cmake")):
        return True
    with open(path, "rb") as f:
        return f.read(2) == b"#!"


def main(root):
    failures = []
    with open(os.path.join(root, "LICENSE")) as f:
        licence = " ".join(f.read().split())
    with open(os.path.join(root, "debian", "copyright")) as f:
        copyright_text = f.read()
    # The stand-alone licence paragraph, the last one that names MIT.
    start = copyright_text.rindex("\nLicense: MIT\n") + len("\nLicense: MIT\n")
    grant = copyright_text[start:].split("\n\n")[0]
    grant = " ".join(re.sub(r"^ \.$", "", grant, flags=re.M).split())
    if grant not in licence:
        failures.append("LICENSE does not hold the MIT grant of debian/copyright")
    checked = 0
    for folder, folders, names in os.walk(root):
        folders[:] = sorted(f for f in folders
                            if f not in SKIPPED_FOLDERS and not f.startswith(("build", "obj-")))
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not is_source(path, name):
                continue
            checked += 1
            with open(path, errors="replace") as f:
                head = "".join(f.readline() for _ in range(3))
            if SPDX not in head:
                failures.append(f"{os.path.relpath(path, root)} does not open with '{SPDX}'")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"licence: {checked} source files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
