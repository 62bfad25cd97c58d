#!/usr/bin/env python3
"""Fails when a source area includes an area above it.

The areas are static libraries stacked in one order; a lower one reaches an
upper one only through an interface the upper one installs. Usage:
check_layers.py SOURCES_DIR [STAMP]
"""
import os
import re
import sys

# Bottom to top. The most specific folder wins.
LAYERS = [
    ("app", 0),
    ("json", 1),
    ("mqtt", 2),
    ("bam", 3),
    ("zenkot", 4),
    ("synchronizer", 5),
    ("system", 6),
    ("ews", 7),
    ("logic/entities", 8),
    ("logic", 9),
    ("engine/ffmpeg", 10),
    ("engine", 11),
    ("main", 12),
]

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    best = None
    for folder, level in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, level)
    return best


def check(sources):
    faults = []
    for root, _dirs, files in os.walk(sources):
        for name in files:
            if not name.endswith((".h", ".cpp", ".hpp", ".inc")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, sources).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                included = match.group(1)
                # A path relative to the file ("../engine/x.h") names its area too.
                if included.startswith(("./", "../")):
                    included = os.path.normpath(os.path.join(os.path.dirname(rel), included)).replace(os.sep, "/")
                target = layer_of(included)
                if target is not None and target[1] > own[1]:
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{rel}:{line}: area '{own[0]}' includes '{match.group(1)}' "
                                  f"of area '{target[0]}' above it")
    return faults


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as stamp:
            stamp.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
