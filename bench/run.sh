#!/usr/bin/env bash
# Runs every benchmark of a release build and checks each figure against its target.
#
#   bench/run.sh <build directory>
#
# Prints one BENCH line a figure, then "N within target, M over"; exits non-zero when a figure
# is over its target.
set -euo pipefail
build=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")

scratch=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A private display for the windowed figures; Xvfb names it once it is ready.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }

"$build/bench/core_bench" | tee "$scratch/figures"
"$build/bench/sync_bench" | tee -a "$scratch/figures"
"$build/bench/photo_bench" | tee -a "$scratch/figures"
"$build/bench/import_bench" | tee -a "$scratch/figures"
DISPLAY=":$display" node "$here/whole_process.mjs" "$build" | tee -a "$scratch/figures"

awk '
  /^BENCH / {
    ratio = ""; target = ""
    for (i = 2; i <= NF; i++) {
      if ($i ~ /^ratio=/) ratio = substr($i, 7)
      if ($i ~ /^target=/) target = substr($i, 8)
    }
    if (target == "report") next
    if (ratio + 0 <= target + 0) within++; else over++
  }
  END {
    printf "%d within target, %d over\n", within, over
    exit over > 0
  }' "$scratch/figures"
