# SPDX-License-Identifier: MIT
"""What the structure checks share: the folders whose units they read, the loops among
those units, and the report of what keeps them from pointing one way."""

import sys

FOLDERS = ("common", "evaluation", "desktop", "platform", "ui")


def loops(graph):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def report(problems, summary):
    """Prints each problem, or the summary when there are none; the exit code."""
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if not problems:
        print(summary)
    return 1 if problems else 0
