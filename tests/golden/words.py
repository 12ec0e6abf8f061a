#!/usr/bin/python3
"""The words of zladder's recorded outputs: no refusal, note or warning of a
zladder run of the golden corpus names the interactive programs' symbols
(AMIN, AMAX, WP, WS, NZ, M = n) or the programs themselves; those keep
their own dialogue, so their runs are not scanned.

    words.py      status 1, and each offending line, when one does
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import golden  # noqa: E402

INTERNAL = re.compile(r"\b(AMIN|AMAX|WS|WP|NZ|MODES|REALIZ|APPROX)\b|\bM =")


def main():
    found = []
    scanned = 0
    for run in golden.read_commands():
        if run.argv[0] != "zladder":
            continue
        for stream in ("stdout", "stderr"):
            path = os.path.join(golden.EXPECTED, run.name, stream)
            if not os.path.exists(path):
                continue
            scanned += 1
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if INTERNAL.search(line):
                        found.append("%s/%s:%d: %s" % (run.name, stream, number, line.rstrip()))
    if scanned == 0:
        print("no zladder run recorded")
        return 1
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
