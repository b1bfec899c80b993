#!/usr/bin/env bash
# Runs each libFuzzer target for the given seconds, as many at once as there are jobs, starting
# from the committed seeds; what each learns stays in the build tree. A crash, a leak or a
# timeout fails the run and leaves its input in the build tree as crash-*, leak-* or timeout-*.
#
#   tests/fuzz/run.sh <build directory> <seconds> <jobs> <target>...
set -euo pipefail
build=$(readlink -f "$1")
seconds=$2
jobs=$3
shift 3
seeds=$(dirname "$(readlink -f "$0")")/corpus
export build seconds seeds

fuzz_one() {
  local target=$1
  local log="$build/fuzz-$target.log"
  mkdir -p "$build/corpus/$target"
  if ! "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$build/" -print_final_stats=1 \
      "$build/corpus/$target" "$seeds/$target" > "$log" 2>&1; then
    echo "$target: failed" >&2
    grep -E -A20 'ERROR|SUMMARY' "$log" >&2 || tail -20 "$log" >&2
    return 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log" | sed "s/^/$target: /"
}
export -f fuzz_one

printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
found=$(ls "$build"/crash-* "$build"/leak-* "$build"/timeout-* 2>/dev/null || true)
if [ -n "$found" ]; then
  echo "fuzz: inputs that failed: $found" >&2
  exit 1
fi
