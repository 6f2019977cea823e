#!/usr/bin/env python3
"""Lists the units of each library under src/ that depend on each other.

A unit is a header and its source of the same name in one folder (or either
alone). Unit A uses unit B when A's header or source includes B's header.
Inside a library the uses must run one way: every strongly connected group of
more than one unit is printed, and the exit status is 1 when there is one.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def units():
    found = {}
    for folder, _, files in os.walk(ROOT):
        for f in files:
            stem, ext = os.path.splitext(f)
            if ext not in (".h", ".cpp"):
                continue
            rel = os.path.relpath(os.path.join(folder, stem), ROOT)
            found.setdefault(rel, []).append(os.path.join(folder, f))
    return found


def main():
    all_units = units()
    uses = {}
    for unit, paths in all_units.items():
        deps = set()
        for p in paths:
            with open(p, encoding="utf-8", errors="replace") as fh:
                for inc in INCLUDE.findall(fh.read()):
                    target = os.path.splitext(inc)[0]
                    if target != unit and target in all_units:
                        deps.add(target)
        uses[unit] = deps
    # Tarjan's strongly connected components, per library (first folder).
    index, low, stack, on, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in uses[v]:
            if w.split(os.sep)[0] != v.split(os.sep)[0]:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(uses):
        if v not in index:
            visit(v)
    for g in sorted(groups):
        print("units that use each other: " + ", ".join(g))
    if not groups:
        print("no units use each other")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
