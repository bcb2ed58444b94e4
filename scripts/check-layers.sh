#!/usr/bin/env bash
# Checks the layering of the top-level folders: a layer includes only itself and the layers below
# it (ARCHITECTURE.md). Prints every include that reaches up or sideways and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each layer, lowest first, with what it may include besides itself.
rules="engine:
runtime:engine
navigation:engine runtime
gm:engine runtime
analytics:engine runtime gm
game:engine runtime navigation gm analytics
app:engine runtime navigation gm analytics game"

git ls-files engine runtime navigation gm analytics game app | grep -E '\.(h|cpp)$' |
  xargs grep -H '^#include "' |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        split(lines[i], kv, ":")
        layer[kv[1]] = 1
        ok[kv[1] SUBSEP kv[1]] = 1
        m = split(kv[2], below, " ")
        for (j = 1; j <= m; j++) ok[kv[1] SUBSEP below[j]] = 1
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      from = file; sub(/\/.*/, "", from)
      if (!match($0, /#include "[a-z-]+\//)) next
      to = substr($0, RSTART + 10, RLENGTH - 11)
      if (!(to in layer) || ((from SUBSEP to) in ok)) next
      line = $0; sub(/^[^:]*:/, "", line)
      printf "%s: %s includes %s: %s\n", file, from, to, line
      bad = 1
    }
    END { exit bad }' || {
  echo "Layering broken: a layer includes only the layers below it (see ARCHITECTURE.md)." >&2
  exit 1
}
echo "Layering holds."
