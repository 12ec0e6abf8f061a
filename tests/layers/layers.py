#!/usr/bin/python3
"""The layers of the libraries, checked against their includes and links.

The allowed edges are the block of ARCHITECTURE.md that opens with the line
"```layers": one line a part, `PART: PART PART ...`, where a part is a
folder of the source tree (its files, in its sub-folders too) or one file
(a program's main.cpp, which is then not its folder's), and the parts after
the colon are those its files may include besides their own; `*` stands for
every part. The graph must have no cycle.

Checked, every finding one line:
  - every folder of .h and .cpp files is a part (a new library needs its
    line);
  - every `#include "X/..."` of a part's .h and .cpp files names its own
    part or one it may include, and X is a part;
  - every zl_* library target of a CMakeLists.txt (zl_library, add_library,
    pybind11_add_module) links only libraries of parts its part may include;
  - every part a library's files include is among the libraries it links,
    directly or through them.

    layers.py [ROOT]      (default: the source tree); status 1 on a finding
"""

import os
import re
import sys

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIPPED_FOLDERS = {".git", "build"}  # and every build-* folder
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def parse_graph(text):
    """({part: set of parts it may include}, the top parts), or raises
    ValueError."""
    m = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not m:
        raise ValueError("no ```layers block")
    graph = {}
    for number, line in enumerate(m.group(1).splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        part, sep, rest = line.partition(":")
        if not sep or not part.strip():
            raise ValueError("layers line %d: not PART: PARTS" % number)
        part = part.strip()
        if part in graph:
            raise ValueError("layers line %d: %s twice" % (number, part))
        graph[part] = set(rest.split())
    # '*': every part that does not itself have '*' (those are the top:
    # the tests, the benchmarks), so that the graph keeps its order.
    top = {p for p, deps in graph.items() if "*" in deps}
    for part in graph:
        deps = graph[part]
        unknown = deps - set(graph) - {"*"}
        if unknown:
            raise ValueError("%s may include %s: no such part" % (part, ", ".join(sorted(unknown))))
        if "*" in deps:
            graph[part] = (deps - {"*"}) | (set(graph) - top - {part})
    state = {}

    def visit(p, trail):
        if state.get(p) == "open":
            raise ValueError("a cycle: " + " -> ".join(trail + [p]))
        if state.get(p) is None:
            state[p] = "open"
            for d in sorted(graph[p]):
                visit(d, trail + [p])
            state[p] = "done"

    for p in sorted(graph):
        visit(p, [])
    return graph, top


def source_files(root):
    """The files of the tree, sorted; not those of the build folders, nor of
    a tree of its own inside it (a folder with its own ARCHITECTURE.md: the
    test's fixture)."""
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIPPED_FOLDERS and not d.startswith("build-")
                         and not os.path.exists(os.path.join(folder, d, "ARCHITECTURE.md")))
        for n in sorted(names):
            yield os.path.relpath(os.path.join(folder, n), root)


def part_of(path, graph):
    """The part a file of the tree belongs to: itself, else its top folder."""
    if path in graph:
        return path
    top = path.split(os.sep, 1)[0]
    return top if top in graph and os.sep in path else None


def cmake_targets(root, graph):
    """{target: (part, [zl_* libraries it links], where)} of the library targets."""
    parts, links, where = {}, {}, {}
    for rel in source_files(root):
        if os.path.basename(rel) != "CMakeLists.txt":
            continue
        folder = os.path.dirname(rel)
        text = open(os.path.join(root, rel), encoding="utf-8").read()
        text = re.sub(r"#[^\n]*", "", text)
        for m in re.finditer(r"\b(zl_library|add_library|pybind11_add_module)\s*\(([^)]*)\)", text):
            words = m.group(2).split()
            if not words or not words[0].startswith("zl_") or "${" in words[0]:
                continue
            target = words[0]
            if m.group(1) == "zl_library":
                part = words[1]
                links.setdefault(target, []).extend(w for w in words[2:] if w.startswith("zl_"))
            else:
                part = folder
            if part in graph:
                parts[target] = part
                where[target] = rel
        for m in re.finditer(r"\btarget_link_libraries\s*\(([^)]*)\)", text):
            words = m.group(1).split()
            if words:
                links.setdefault(words[0], []).extend(w for w in words[1:] if w.startswith("zl_"))
    return {t: (parts[t], links.get(t, []), where[t]) for t in parts}


def check(root):
    """The findings, one line each; none when the tree keeps its layers."""
    try:
        text = open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8").read()
        graph, top_parts = parse_graph(text)
    except (OSError, ValueError) as e:
        return ["ARCHITECTURE.md: %s" % e]
    findings = []
    used = {}  # part -> parts its library files include
    strays = []  # folders of sources that are no part: a library left out
    for rel in source_files(root):
        if not rel.endswith((".h", ".cpp", ".hpp")):
            continue
        part = part_of(rel, graph)
        if part is None:
            folder = rel.split(os.sep, 1)[0]
            if os.sep in rel and folder not in strays:
                strays.append(folder)
                findings.append("%s/: sources of no part of the layers (%s)" % (folder, rel))
            continue
        text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            if "/" not in target:
                continue  # a header beside the file
            top = target.split("/", 1)[0]
            line = text.count("\n", 0, m.start()) + 1
            if top not in graph:
                findings.append('%s:%d: includes "%s": %s/ is no part of the layers'
                                % (rel, line, target, top))
            elif top != part.split(os.sep, 1)[0] and top not in graph[part]:
                findings.append('%s:%d: includes "%s": %s may not include %s'
                                % (rel, line, target, part, top))
            elif top != part and os.sep not in part:
                used.setdefault(part, set()).add(top)

    targets = cmake_targets(root, graph)
    of_part = {}
    for target, (part, linked, rel) in sorted(targets.items()):
        of_part.setdefault(part, []).append(target)
        for lib in linked:
            if lib in targets and targets[lib][0] != part and targets[lib][0] not in graph[part]:
                findings.append("%s: %s links %s: %s may not include %s"
                                % (rel, target, lib, part, targets[lib][0]))

    def reach(target, seen):
        for lib in targets[target][1]:
            if lib in targets and lib not in seen:
                seen.add(lib)
                reach(lib, seen)
        return seen

    # The libraries' includes against their links (the top parts' programs
    # link what their own CMake lists say, unchecked here).
    for part, deps in sorted(used.items()):
        if part in top_parts or part not in of_part:
            continue
        linked = set()
        for target in of_part[part]:
            linked |= reach(target, set())
        linked_parts = {targets[t][0] for t in linked}
        for dep in sorted(deps - linked_parts):
            if dep in of_part:
                findings.append("%s: %s includes %s/ but does not link %s"
                                % (targets[of_part[part][0]][2], part, dep,
                                   " or ".join(of_part[dep])))
    return findings


def main():
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else SOURCE_ROOT
    findings = check(root)
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
