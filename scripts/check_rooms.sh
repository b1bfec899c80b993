#!/usr/bin/env bash
# Fails when a source file includes one from a higher room, or from another room on its own floor.
# The rooms and their floors are read from the layout table of docs/architecture.md, the one place
# they are written: a row `| <floor> | `src/<room>/` | ... |`.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=$(sed -nE 's/^\| *([0-9]+) *\| *`src\/([a-z_]+)\/`.*/\2 \1/p' docs/architecture.md)
[ -n "$floors" ] || { echo "rooms: no layout table in docs/architecture.md" >&2; exit 1; }

git ls-files -- 'src/*/*.cpp' 'src/*/*.hpp' | xargs grep -Hn '^#include "' | awk -v floors="$floors" '
  BEGIN {
    n = split(floors, words, /[ \n]+/)
    for (i = 1; i < n; i += 2) floor[words[i]] = words[i + 1]
  }
  {
    split($0, at, ":")
    file = at[1]; line = at[2]
    split(file, path, "/"); room = path[2]
    if (!(room in floor)) { print file ": room `" room "` is not in the layout table"; bad = 1; next }
    match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
    if (index(target, "/") == 0) next
    split(target, parts, "/"); other = parts[1]
    if (other == room) next
    if (!(other in floor)) { print file ":" line ": includes `" target "` from no room"; bad = 1; next }
    if (floor[other] > floor[room] || floor[other] == floor[room]) {
      print file ":" line ": `" room "` (floor " floor[room] ") includes `" target "` (floor " floor[other] ")"
      bad = 1
    }
  }
  END { exit bad }'
