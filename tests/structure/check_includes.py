#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks which source folder may include which, and that no include loop grows.

A header and its source count as one unit (platform/form.h and platform/form.cpp are
the unit platform/form). The rules:
- common/ includes nothing of the project, and no Qt: plain values the others share;
- evaluation/ includes nothing of the project's other folders but common/;
- platform/ includes neither ui/ nor evaluation/;
- desktop/, the desktop integration, includes nothing of platform/, ui/ or evaluation/;
- what stands below the form and its controls includes none of them: the client area
  includes no form, no component, control (with its site), menu or accessible object, and
  the graphics types with the device contexts none of those and no client area: what the
  form does on the client area's events is an override of the client area's hooks;
- the layer's bottom: platform/event, the handler type and its dispatch, includes
  nothing else of the layer;
- tests/oracle includes nothing of the project's folders and no Qt: the tests' second
  reading of the rules shares no code with the program, and the fuzzers build it without Qt;
- no loop of includes among the units of common/, evaluation/, platform/ and ui/;
- every quoted include in the tree names its file by its path from the source root
  ("platform/form.h"), so the line says where the file is: a bare name of a file in
  another folder, or beside the file, is a finding.

Usage: check_includes.py [SOURCE_ROOT] [--show]
--show prints every unit with what it includes, and every loop, then checks.
"""

import re
import sys
from pathlib import Path

from one_way import FOLDERS, loops, report

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)
# What stands below the form and its controls, and what of them each must not include.
FORM_AND_CONTROLS = ("platform/form", "platform/control", "platform/controls",
                     "platform/accessibility")
BELOW_THE_FORM = {
    "platform/client_area": FORM_AND_CONTROLS + ("platform/component",),
    "platform/graphics": FORM_AND_CONTROLS + ("platform/client_area",),
}
# The bottom of the layer: what each of its units may include of the layer.
BOTTOM = {
    "platform/event": set(),
}
# Headers the build writes, named from the build folder's root.
GENERATED = {"ui/build_tag.h"}


def units(root):
    """Maps each unit to the set of project units and the outside headers it includes."""
    files = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("**/*")):
            if path.suffix in (".h", ".cpp"):
                files[path] = path.relative_to(root).with_suffix("").as_posix()
    by_name = {}
    for path, unit in files.items():
        by_name.setdefault(path.name, set()).add(unit)
    project, outside = {}, {}
    for path, unit in files.items():
        project.setdefault(unit, set())
        outside.setdefault(unit, set())
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            # Quoted names are found from the source root first, then beside the file,
            # then in every folder that a target exports: a bare name names the one
            # unit of that file name.
            from_root = (root / included).resolve()
            beside = (path.parent / included).resolve()
            if from_root in {p.resolve() for p in files}:
                target = files[next(p for p in files if p.resolve() == from_root)]
            elif beside in {p.resolve() for p in files}:
                target = files[next(p for p in files if p.resolve() == beside)]
            elif Path(included).name in by_name and len(by_name[Path(included).name]) == 1:
                target = next(iter(by_name[Path(included).name]))
            else:
                outside[unit].add(included)
                continue
            if target != unit:
                project[unit].add(target)
    return project, outside


def root_path_problems(root):
    """Quoted includes anywhere in the tree that do not name their file from the root."""
    problems = []
    for path in sorted(root.glob("**/*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith(("build/", ".")) or "/build/" in relative:
            continue
        for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', path.read_text(
                encoding="utf-8"), re.MULTILINE):
            if included in GENERATED or included.endswith(".moc"):
                continue
            if not (root / included).is_file():
                problems.append(f"{relative} includes \"{included}\": not a path from "
                                "the source root")
    return problems


def oracle_problems(root, project_files):
    """What tests/oracle includes that it must not: the program's headers, or Qt."""
    problems = []
    for path in sorted((root / "tests" / "oracle").glob("**/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        unit = path.relative_to(root).with_suffix("").as_posix()
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            name = Path(included).name
            if name in project_files:
                problems.append(f"{unit} includes {included}: the oracle shares nothing")
            elif included.startswith("Q") or included.startswith("qt"):
                problems.append(f"{unit} includes {included}: the oracle has no Qt")
    return problems


def main(argv):
    show = "--show" in argv
    args = [a for a in argv if a != "--show"]
    root = Path(args[0]) if args else Path(__file__).resolve().parents[2]
    project, outside = units(root)
    problems = []

    def folder(unit):
        return unit.split("/", 1)[0]

    for unit, targets in sorted(project.items()):
        if show:
            print(f"{unit}: {' '.join(sorted(targets)) or '-'}")
        for target in sorted(targets):
            if folder(unit) == "common" and folder(target) != "common":
                problems.append(f"{unit} includes {target}: common/ includes nothing")
            if folder(unit) == "evaluation" and folder(target) not in ("evaluation", "common"):
                problems.append(f"{unit} includes {target}: evaluation/ stands alone")
            if folder(unit) == "platform" and folder(target) in ("ui", "evaluation"):
                problems.append(f"{unit} includes {target}: the layer knows no program")
            if folder(unit) == "desktop" and folder(target) in ("platform", "ui", "evaluation"):
                problems.append(f"{unit} includes {target}: desktop/ knows no window")
            if target in BELOW_THE_FORM.get(unit, ()):
                problems.append(f"{unit} includes {target}: it stands below the form and "
                                "its controls")
        if unit in BOTTOM:
            extra = sorted(t for t in targets if t not in BOTTOM[unit])
            if extra:
                problems.append(f"{unit} includes {', '.join(extra)}: it is the layer's bottom")
        if folder(unit) == "common":
            qt = sorted(h for h in outside[unit] if h.startswith("Q") or h.startswith("qt"))
            if qt:
                problems.append(f"{unit} includes {', '.join(qt)}: {folder(unit)}/ has no Qt")

    project_files = {
        path.name
        for folder_name in FOLDERS
        for path in (root / folder_name).glob("**/*")
        if path.suffix in (".h", ".cpp")
    }
    problems += oracle_problems(root, project_files)
    problems += root_path_problems(root)

    for component in loops(project):
        if show:
            print("loop: " + " -> ".join(component))
        problems.append(f"include loop of {len(component)} units: {', '.join(component)}")

    return report(problems, f"{len(project)} units: the includes point one way")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
