#!/usr/bin/env bash
# The game's files stand on floors: no circle of calls or includes among the
# files of vell/ (docs/ARCHITECTURE.md lists the floors). Calls are read from
# the game library's objects (a symbol one object needs and another defines),
# includes from the sources; a circle is reported with its files.
# Usage: vell_layers.sh BIN_DIR
set -euo pipefail
bin="$1"
src=$(cd "$(dirname "$0")/../.." && pwd)
lib="$bin/../vell/libvellgame.a"
if [ ! -f "$lib" ]; then
    echo "SKIP: no $lib"
    exit 0
fi

python3 - "$lib" "$src/vell" <<'EOF'
import collections, glob, os, re, subprocess, sys

lib, folder = sys.argv[1], sys.argv[2]
defined, needed = {}, collections.defaultdict(set)
member = None
out = subprocess.run(["nm", "-A", lib], capture_output=True, text=True, check=True).stdout
for line in out.splitlines():
    # "lib.a:vell_board.cpp.o:0000 T name" or "lib.a:vell_board.cpp.o:         U name"
    head, _, rest = line.rpartition(":")
    unit = os.path.basename(head).split(".")[0]
    parts = rest.split()
    if len(parts) < 2:
        continue
    kind, name = parts[-2], parts[-1]
    if kind == "U":
        needed[unit].add(name)
    elif kind in "TDBRV" and kind.isupper():
        defined.setdefault(name, unit)

edges = collections.defaultdict(set)
for unit, names in needed.items():
    for name in names:
        other = defined.get(name)
        if other and other != unit:
            edges[unit].add(other)
for path in glob.glob(os.path.join(folder, "*.cpp")) + glob.glob(os.path.join(folder, "*.h")):
    unit = os.path.basename(path).rsplit(".", 1)[0]
    for inc in re.findall(r'#include "(vell_[a-z_]+)\.h"', open(path).read()):
        if inc != unit:
            edges[unit].add(inc)

# Strongly connected components (Tarjan).
index, low, stack, on, circles = {}, {}, [], set(), []
def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on.add(v)
    for w in edges[v]:
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        part = []
        while True:
            w = stack.pop()
            on.discard(w)
            part.append(w)
            if w == v:
                break
        if len(part) > 1:
            circles.append(sorted(part))
sys.setrecursionlimit(10000)
for v in list(edges):
    if v not in index:
        visit(v)
if not edges:
    print("FAIL: nothing read from", lib)
    sys.exit(1)
for c in circles:
    print("FAIL: a circle among", ", ".join(c))
    for a in c:
        print("   ", a, "->", ", ".join(sorted(b for b in edges[a] if b in c)))
sys.exit(1 if circles else 0)
EOF
echo "vell_layers: no circle among the game's files"
