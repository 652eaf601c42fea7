#!/usr/bin/env python3
"""Checks which source folder may include which, and that no include loop grows.

A header and its source count as one unit (platform/form.h and platform/form.cpp are
the unit platform/form). The rules:
- common/ includes nothing of the project, and no Qt: plain values the others share;
- evaluation/ includes nothing of the project's other folders but common/;
- description/ includes nothing of the project's other folders, and no Qt;
- platform/ includes neither ui/ nor evaluation/;
- desktop/, the desktop integration, includes nothing of platform/, ui/ or evaluation/;
- what stands below the form and its controls includes none of them: the client area
  and the form's window include no form, no component, control, menu or control site;
  the control site, the canvas and the device contexts no form, control or menu (what
  the form does on their events it installs from above);
- the layer's bottom: platform/notify_event includes only the error sink and the end of
  the event, and those two include nothing else of the layer;
- tests/oracle includes nothing of the project's folders and no Qt: the tests' second
  reading of the rules shares no code with the program, and the fuzzers build it without Qt;
- no loop of includes among the units of common/, evaluation/, description/, platform/
  and ui/.

Usage: check_includes.py [SOURCE_ROOT] [--show]
--show prints every unit with what it includes, and every loop, then checks.
"""

import re
import sys
from pathlib import Path

from one_way import FOLDERS, loops, report

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)
# What stands below the form and its controls, and what of them each must not include.
FORM_AND_CONTROLS = ("platform/form", "platform/control", "platform/label", "platform/edit",
                     "platform/button", "platform/menus", "platform/accessibility")
BELOW_THE_FORM = {
    "platform/client_area": FORM_AND_CONTROLS + ("platform/component", "platform/control_site"),
    "platform/form_window": FORM_AND_CONTROLS + ("platform/component", "platform/control_site"),
    "platform/control_site": FORM_AND_CONTROLS,
    "platform/canvas": FORM_AND_CONTROLS + ("platform/control_site",),
    "platform/device_context": FORM_AND_CONTROLS + ("platform/control_site",
                                                    "platform/client_area", "platform/canvas"),
}
# The bottom of the layer: what each of its units may include of the layer.
BOTTOM = {
    "platform/notify_event": {"platform/end_of_event", "platform/error_sink"},
    "platform/end_of_event": set(),
    "platform/error_sink": set(),
}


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
            # Quoted names are found beside the file first, then in every folder that a
            # target exports: a bare name names the one unit of that file name.
            beside = (path.parent / included).resolve()
            if beside in {p.resolve() for p in files}:
                target = files[next(p for p in files if p.resolve() == beside)]
            elif Path(included).name in by_name and len(by_name[Path(included).name]) == 1:
                target = next(iter(by_name[Path(included).name]))
            else:
                outside[unit].add(included)
                continue
            if target != unit:
                project[unit].add(target)
    return project, outside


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
            if folder(unit) == "description" and folder(target) != "description":
                problems.append(f"{unit} includes {target}: description/ stands alone")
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
        if folder(unit) in ("description", "common"):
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

    for component in loops(project):
        if show:
            print("loop: " + " -> ".join(component))
        problems.append(f"include loop of {len(component)} units: {', '.join(component)}")

    return report(problems, f"{len(project)} units: the includes point one way")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
