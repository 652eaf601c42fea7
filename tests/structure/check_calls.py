#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that no circle of calls goes round the units of the program's code.

A call is resolved by name, as a reader of the structure resolves it: a call that names its
class (`TControl::Properties()`) goes to the unit that defines that member; any other call
goes to the one unit that defines a function of that name. A name that several units define
(an override, or each class's own hook) cannot be told apart by name and is left out, as
are the names the project does not define (Qt's) and the names of overrides: a call of
`window()` names Qt's member, which an override only takes the place of. What an upper unit installs as a
`std::function` in a lower one is called by the member's name, which defines no function:
events go up without a call by name.

Usage: check_calls.py [SOURCE_ROOT] [--show]
--show prints every unit with the units it calls and the names it calls them by, then checks.
"""

import collections
import re
import sys
from pathlib import Path

from one_way import FOLDERS, loops, report

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "static_cast",
            "dynamic_cast", "reinterpret_cast", "const_cast", "decltype", "alignof", "noexcept",
            "throw", "new", "delete", "operator", "defined"}
# A function's head at the start of a line, up to its body: `T TClass::Name(...) const {`.
DEFINITION = re.compile(
    r"^(?:\[\[\w+\]\]\s*)?[A-Za-z_][\w:<>,*&\s]*?\b(?:(\w+)::)?(~?\w+)\s*\([^;{}]*?\)\s*(?:const\s*)?"
    r"(?:override\s*)?(?:noexcept\s*)?(?::[^;{]*)?\{", re.MULTILINE)
CALL = re.compile(r"(?:\b(\w+)::)?\b(~?\w+)\s*\(")
OVERRIDE = re.compile(r"\b(~?\w+)\s*\([^;{}]*\)\s*(?:const\s*)?override\b")


def stripped(text):
    """The code without comments and with empty literals, so neither reads as a call."""
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\])*'", "''", text)


def calls(root):
    """Maps each unit to the units it calls, each with the names it calls it by."""
    sources = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("**/*.cpp")):
            unit = path.relative_to(root).with_suffix("").as_posix()
            sources[unit] = stripped(path.read_text(encoding="utf-8"))
    overrides = set()
    for folder in FOLDERS:
        for path in sorted((root / folder).glob("**/*")):
            if path.suffix in (".h", ".cpp"):
                overrides |= set(OVERRIDE.findall(stripped(path.read_text(encoding="utf-8"))))
    by_name, by_member, heads = collections.defaultdict(set), collections.defaultdict(set), {}
    for unit, text in sources.items():
        heads[unit] = set()
        for match in DEFINITION.finditer(text):
            owner, name = match.groups()
            if name in KEYWORDS:
                continue
            by_name[name].add(unit)
            if owner:
                by_member[(owner, name)].add(unit)
            heads[unit].add(match.start(2))
    graph = {unit: collections.defaultdict(set) for unit in sources}
    for unit, text in sources.items():
        for match in CALL.finditer(text):
            owner, name = match.groups()
            if match.start(2) in heads[unit] or name in KEYWORDS:
                continue
            if owner and (owner, name) in by_member:
                targets = by_member[(owner, name)]
            elif name not in overrides and len(by_name.get(name, ())) == 1:
                targets = by_name[name]
            else:
                continue
            for target in targets - {unit}:
                graph[unit][target].add(name)
    return graph


def main(argv):
    show = "--show" in argv
    args = [a for a in argv if a != "--show"]
    root = Path(args[0]) if args else Path(__file__).resolve().parents[2]
    graph = calls(root)
    if show:
        for unit in sorted(graph):
            for target in sorted(graph[unit]):
                print(f"{unit} -> {target}: {' '.join(sorted(graph[unit][target]))}")
    problems = []
    for component in loops({unit: set(targets) for unit, targets in graph.items()}):
        names = [f"{u} -> {t} ({' '.join(sorted(graph[u][t]))})"
                 for u in component for t in sorted(graph[u]) if t in component]
        problems.append(f"calls go round {len(component)} units: {'; '.join(names)}")
    return report(problems, f"{len(graph)} units: the calls point one way")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
