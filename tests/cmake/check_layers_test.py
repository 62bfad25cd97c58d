#!/usr/bin/env python3
"""The layer check passes the real tree and fails an upward include."""
import os
import subprocess
import sys
import tempfile

script, sources = sys.argv[1], sys.argv[2]


def run(tree):
    return subprocess.run([sys.executable, script, tree], capture_output=True, text=True)


def tree_with(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


failures = []
real = run(sources)
if real.returncode != 0:
    failures.append("the source tree has upward includes:\n" + real.stderr)

cases = [
    # (files, expected return code, expected text in the report)
    ({"bam/root.cpp": '#include "json/jsonitem.h"\n#include "app/utilities.h"\n'}, 0, ""),
    ({"bam/root.cpp": '#include "bam/root.h"\n\n  #  include "engine/mnemo.h"\n'}, 1,
     "bam/root.cpp:3: area 'bam' includes 'engine/mnemo.h' of area 'engine' above it"),
    ({"logic/entities/entity.h": '#include "logic/lkiruisession.h"\n'}, 1, "area 'logic/entities' includes"),
    ({"logic/skin.h": '#include "logic/entities/entity.h"\n'}, 0, ""),
    ({"app/utilities.cpp": '#include "main/ferloapp.h"\n'}, 1, "area 'app' includes"),
    ({"main/qmain.cpp": '#include "engine/quorview.h"\n'}, 0, ""),
    ({"engine/ffmpeg/stream.cpp": '#include "engine/quorview.h"\n'}, 1, "area 'engine/ffmpeg' includes"),
    ({"json/jsonitem.cpp": '#include "../system/coreoptions.h"\n'}, 1, "area 'json' includes '../system/coreoptions.h'"),
    ({"engine/mnemo.cpp": '#include "./mnemo.h"\n#include "../logic/skin.h"\n'}, 0, ""),
]
for files, code, text in cases:
    result = run(tree_with(files))
    if result.returncode != code or text not in result.stderr:
        failures.append(f"{files}: rc {result.returncode}, stderr {result.stderr!r}; expected rc {code} with {text!r}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
