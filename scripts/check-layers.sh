#!/usr/bin/env bash
# Fails when an include under src/ points against the stack of layers, or when
# a file name (without its extension) is used twice under src/ (main.cpp
# aside). The stack, from the ground up; a layer may include its own folder
# and the layers below it, never a sibling on its own level:
#
#   case
#   engine | files
#   distributions
#   sheets
#   run
#   reports
#   batch
#   app                                  (the core ends here: no Qt below)
#   gui/plots                            (drawing only: Qt Gui and Svg)
#   gui/common
#   gui/sheets | gui/run | gui/reports | gui/distributions | gui/graphics
#   gui/analyses
#   gui/shell, gui/main.cpp
#   cli (beside the windows: the core and gui/plots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec python3 - "$root/src" <<'PY'
import os, re, sys

src = sys.argv[1]
stack = [
    ["case"], ["engine", "files"], ["distributions"], ["sheets"], ["run"], ["reports"],
    ["batch"], ["app"], ["gui/plots"], ["gui/common"],
    ["gui/sheets", "gui/run", "gui/reports", "gui/distributions", "gui/graphics"],
    ["gui/analyses"], ["gui/shell", "gui"],
]
level = {layer: i for i, row in enumerate(stack) for layer in row}
core_top = level["app"]
allowed = {layer: {l for l, i in level.items() if i < level[layer]} | {layer} for layer in level}
allowed["cli"] = {l for l, i in level.items() if i <= core_top} | {"gui/plots", "cli"}
# main.cpp of the desktop program sits in gui/ itself and may include all of it.
allowed["gui"] |= set(level)

def layer_of(rel):
    parts = rel.split("/")
    if parts[0] == "gui":
        return "gui/" + parts[1] if len(parts) > 2 else "gui"
    return parts[0]

bad = []
names = {}
for folder, _, files in os.walk(src):
    for f in sorted(files):
        path = os.path.join(folder, f)
        rel = os.path.relpath(path, src)
        stem, ext = os.path.splitext(f)
        if ext in (".h", ".cpp") and f != "main.cpp":
            names.setdefault(stem, []).append(rel)
        if ext not in (".h", ".cpp"):
            continue
        here = layer_of(rel)
        if here not in allowed:
            bad.append(f"{rel}: the folder {here} has no place in the stack")
            continue
        with open(path, encoding="latin-1") as text:
            for n, line in enumerate(text, 1):
                m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                if not m or "/" not in m.group(1):
                    continue
                target = layer_of(m.group(1))
                if target not in allowed[here]:
                    bad.append(f"{rel}:{n}: {here} includes {m.group(1)}, which is not below it")

for stem, where in sorted(names.items()):
    stems = {os.path.splitext(w)[0] for w in where}
    if len(stems) > 1:
        bad.append(f"the name {stem} is used by " + ", ".join(sorted(stems)))

for b in bad:
    print(b)
if bad:
    print(f"layers: {len(bad)} problem(s)")
    sys.exit(1)
print("layers: every include points down the stack and every file name is used once")
PY
